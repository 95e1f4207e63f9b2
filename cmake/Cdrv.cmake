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
# The compiler's listing names the library's internal types (__uid_t,
# __compar_fn_t) that no user file can declare: resolve_library_typedefs
# rewrites them through the typedefs SYSCALLS.c declares.
add_executable(resolve_library_typedefs ${CMAKE_SOURCE_DIR}/cdrv/resolve_typedefs/main.cc)
target_link_libraries(resolve_library_typedefs PRIVATE cdrv_lib)
add_custom_command(
    OUTPUT ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
    COMMAND ${CMAKE_COMMAND} -E env CDRV_CC=${CMAKE_C_COMPILER}
            $<TARGET_FILE:cdrv> -aux-info SYSCALLS.compiled.cX -S -o /dev/null SYSCALLS.c
    COMMAND $<TARGET_FILE:resolve_library_typedefs> SYSCALLS.c SYSCALLS.compiled.cX SYSCALLS.cX
    COMMAND ${CMAKE_COMMAND} -E remove SYSCALLS.compiled.cX
    WORKING_DIRECTORY ${CDRV_LIBRARY_DIR}
    DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.c cdrv resolve_library_typedefs
    COMMENT "Listing the C library's prototypes in SYSCALLS.cX"
    VERBATIM)
add_custom_target(syscalls_listing ALL DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.cX)
add_dependencies(e2e_tests syscalls_listing)

install(FILES ${CDRV_LIBRARY_DIR}/SYSCALLS.c ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
        DESTINATION ${CDRV_LIBRARY_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/ansify.1 ${CMAKE_SOURCE_DIR}/man/knrify.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
