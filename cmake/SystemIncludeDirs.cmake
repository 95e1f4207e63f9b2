# The system include directories are those the system C compiler searches by
# default; ask it once, when the project is configured.
execute_process(
    COMMAND ${CMAKE_C_COMPILER} -E -v -x c /dev/null
    OUTPUT_QUIET ERROR_VARIABLE compiler_report RESULT_VARIABLE compiler_status)
if(NOT compiler_status EQUAL 0)
    message(FATAL_ERROR "cannot ask ${CMAKE_C_COMPILER} for its include directories")
endif()
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" _ "${compiler_report}")
string(REGEX MATCHALL "[^\n ]+" SYSTEM_INCLUDE_DIRS "${CMAKE_MATCH_1}")

set(rows "")
foreach(dir ${SYSTEM_INCLUDE_DIRS})
    get_filename_component(dir "${dir}" REALPATH)
    string(APPEND rows "    \"${dir}\",\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/system_include_dirs.cc CONTENT
"// Generated when the project is configured: the default include directories
// of the system C compiler.
#include \"editing/file_selection.h\"

const char* const system_include_dirs[] = {
${rows}    nullptr,
};
")
