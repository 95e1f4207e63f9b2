// cdrv: runs the system C compiler with the arguments it was given, then
// mends the aux-info listing the compiler wrote.
#pragma once

#include <string>
#include <vector>

// The compiler cdrv runs: the value of CDRV_CC when it is set and not
// empty, else "cc".
const char* real_compiler_name();

// The compiler's arguments (argv[0] left out) for cdrv's arguments: the
// same, except that "-S" with "-o /dev/null" becomes "-fsyntax-only", which
// writes the same listing without generating code that is thrown away, and
// that a listing asked for gets "-fno-builtin" in front, so that it shows
// undeclared calls of built-in functions too.
std::vector<std::string> compiler_arguments(const std::vector<std::string>& arguments);

// The file named by the last -aux-info option ("-aux-info FILE" or
// "-aux-info=FILE"), or empty when there is none.
std::string aux_info_name(const std::vector<std::string>& arguments);

// The whole run of cdrv. Returns the compiler's exit status, 128 plus the
// signal number when the compiler was killed, or 1 when the compiler could
// not be run or its listing could not be mended.
int run_driver(int argc, char** argv);
