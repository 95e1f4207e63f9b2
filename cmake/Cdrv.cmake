# The compiler driver's library directory: SYSCALLS.c holds every declaration
# of this platform's C library headers, and SYSCALLS.cX is cdrv's aux-info
# listing of it, which ansify reads for the prototypes of library functions.
# The layout is the one ansify looks for below CDRV_EXEC_PREFIX or -B.
set(CDRV_TARGET_NAME dpmix)
set(CDRV_TARGET_VERSION 3.02)
set(CDRV_LIBRARY_SUBDIR lib/cdrv-lib/${CDRV_TARGET_NAME}/${CDRV_TARGET_VERSION})
set(CDRV_LIBRARY_DIR ${CMAKE_BINARY_DIR}/${CDRV_LIBRARY_SUBDIR})

# Preprocessed without line markers, so that the listing names SYSCALLS.c
# itself for every declaration instead of the headers.
add_custom_command(
    OUTPUT ${CDRV_LIBRARY_DIR}/SYSCALLS.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CDRV_LIBRARY_DIR}
    COMMAND ${CMAKE_C_COMPILER} -E -P ${CMAKE_SOURCE_DIR}/cdrv/syscalls_headers.c
            -o ${CDRV_LIBRARY_DIR}/SYSCALLS.c
    DEPENDS ${CMAKE_SOURCE_DIR}/cdrv/syscalls_headers.c
    COMMENT "Collecting the C library's declarations into SYSCALLS.c"
    VERBATIM)
add_custom_command(
    OUTPUT ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
    COMMAND ${CMAKE_COMMAND} -E env CDRV_CC=${CMAKE_C_COMPILER}
            $<TARGET_FILE:cdrv> -aux-info SYSCALLS.cX -S -o /dev/null SYSCALLS.c
    WORKING_DIRECTORY ${CDRV_LIBRARY_DIR}
    DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.c cdrv
    COMMENT "Listing the C library's prototypes in SYSCALLS.cX"
    VERBATIM)
add_custom_target(syscalls_listing ALL DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.cX)
add_dependencies(e2e_tests syscalls_listing)

install(FILES ${CDRV_LIBRARY_DIR}/SYSCALLS.c ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
        DESTINATION ${CDRV_LIBRARY_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/ansify.1 ${CMAKE_SOURCE_DIR}/man/knrify.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
