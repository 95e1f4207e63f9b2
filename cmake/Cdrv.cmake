# The compiler driver's library directory: SYSCALLS.c holds every declaration
# of this platform's C library headers, and SYSCALLS.cX is cdrv's aux-info
# listing of it, which ansify reads for the prototypes of library functions.
# The layout is the one ansify looks for below CDRV_EXEC_PREFIX, beside its
# own directory (bin/../lib/cdrv-lib) or in -B.
set(CDRV_TARGET_NAME dpmix)
set(CDRV_TARGET_VERSION 3.02)
set(CDRV_LIBRARY_SUBDIR lib/cdrv-lib/${CDRV_TARGET_NAME}/${CDRV_TARGET_VERSION})
set(CDRV_LIBRARY_DIR ${CMAKE_BINARY_DIR}/${CDRV_LIBRARY_SUBDIR})

install(FILES ${CMAKE_SOURCE_DIR}/man/ansify.1 ${CMAKE_SOURCE_DIR}/man/knrify.1
              ${CMAKE_SOURCE_DIR}/man/cdrv.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Sets result to TRUE when compiler writes an aux-info listing, as cdrv needs.
function(writes_aux_info compiler result)
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/aux_info_probe.cX)
    file(REMOVE ${probe})
    execute_process(
        COMMAND ${compiler} -aux-info ${probe} -fsyntax-only -x c /dev/null
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0 AND EXISTS ${probe})
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
    file(REMOVE ${probe})
endfunction()

# The library listing is made with a compiler that writes listings: the
# project's C compiler when it can, else gcc (a project configured with a
# compiler that cannot, such as clang, still gets its listing). It can be
# named with -DCDRV_LISTING_CC=...
if(NOT CDRV_LISTING_CC)
    writes_aux_info(${CMAKE_C_COMPILER} c_compiler_lists)
    if(c_compiler_lists)
        set(listing_compiler ${CMAKE_C_COMPILER})
    else()
        find_program(CDRV_GCC NAMES gcc)
        if(CDRV_GCC)
            writes_aux_info(${CDRV_GCC} gcc_lists)
            if(gcc_lists)
                set(listing_compiler ${CDRV_GCC})
            endif()
        endif()
    endif()
    set(CDRV_LISTING_CC ${listing_compiler} CACHE FILEPATH
        "The C compiler that makes the library listing SYSCALLS.cX")
endif()

if(NOT CDRV_LISTING_CC)
    message(WARNING "No C compiler that writes aux-info listings was found (${CMAKE_C_COMPILER} "
            "cannot, and no gcc that can): the library listing SYSCALLS.cX is not made, so "
            "ansify -g and -l will declare no library function. Set CDRV_LISTING_CC to such a "
            "compiler to make it.")
    return()
endif()
message(STATUS "The library listing is made with ${CDRV_LISTING_CC}")

# The headers are preprocessed with their line markers and #include lines,
# which tell the standard header each declaration comes from;
# resolve_library_typedefs strips them into SYSCALLS.c, so that the listing
# names SYSCALLS.c itself for every declaration. The compiler's listing
# names the library's internal types (__uid_t, __compar_fn_t) that no user
# file can declare: resolve_library_typedefs then rewrites them through the
# typedefs SYSCALLS.c declares, and notes each declaration's header.
add_executable(resolve_library_typedefs ${CMAKE_SOURCE_DIR}/cdrv/resolve_typedefs/main.cc)
target_link_libraries(resolve_library_typedefs PRIVATE cdrv_lib)
add_custom_command(
    OUTPUT ${CDRV_LIBRARY_DIR}/SYSCALLS.c
    BYPRODUCTS ${CDRV_LIBRARY_DIR}/SYSCALLS.marked.i
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CDRV_LIBRARY_DIR}
    COMMAND ${CDRV_LISTING_CC} -E -dI ${CMAKE_SOURCE_DIR}/cdrv/syscalls_headers.c
            -o ${CDRV_LIBRARY_DIR}/SYSCALLS.marked.i
    COMMAND $<TARGET_FILE:resolve_library_typedefs> ${CDRV_LIBRARY_DIR}/SYSCALLS.marked.i
            ${CDRV_LIBRARY_DIR}/SYSCALLS.c
    DEPENDS ${CMAKE_SOURCE_DIR}/cdrv/syscalls_headers.c resolve_library_typedefs
    COMMENT "Collecting the C library's declarations into SYSCALLS.c"
    VERBATIM)
add_custom_command(
    OUTPUT ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
    COMMAND ${CMAKE_COMMAND} -E env CDRV_CC=${CDRV_LISTING_CC}
            $<TARGET_FILE:cdrv> -aux-info SYSCALLS.compiled.cX -S -o /dev/null SYSCALLS.c
    COMMAND $<TARGET_FILE:resolve_library_typedefs> SYSCALLS.marked.i SYSCALLS.compiled.cX
            SYSCALLS.cX
    COMMAND ${CMAKE_COMMAND} -E remove SYSCALLS.compiled.cX
    WORKING_DIRECTORY ${CDRV_LIBRARY_DIR}
    DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.c cdrv resolve_library_typedefs
    COMMENT "Listing the C library's prototypes in SYSCALLS.cX"
    VERBATIM)
add_custom_target(syscalls_listing ALL DEPENDS ${CDRV_LIBRARY_DIR}/SYSCALLS.cX)
if(TARGET e2e_tests)
    add_dependencies(e2e_tests syscalls_listing)
endif()

install(FILES ${CDRV_LIBRARY_DIR}/SYSCALLS.c ${CDRV_LIBRARY_DIR}/SYSCALLS.cX
        DESTINATION ${CDRV_LIBRARY_SUBDIR})
