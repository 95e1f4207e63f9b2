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

// True when the compiler option word takes the next word as its argument
// ("-D -S" defines a macro named -S).
bool takes_separate_argument(const std::string& word);

// Where the options of a command line are: each option's index, and for
// the output file the index of its name.
struct CommandLineShape {
    std::vector<size_t> dash_s;       // every "-S"
    bool compiles_otherwise = false;  // "-c" or "-E" asks for another kind of output
    int output_count = 0;             // -o options; the compiler refuses more than one
    size_t output_option = 0;         // the last -o ...
    size_t output_words = 0;          // ... and the words it takes: 1 or 2
    std::string output;
    // The file named by the last -aux-info option ("-aux-info FILE" or
    // "-aux-info=FILE"), or empty when there is none.
    std::string aux_info;
    size_t aux_info_word = 0;  // the index of the word holding that name
    bool aux_info_joined = false;  // that word is "-aux-info=FILE"
    bool operand_elsewhere = false;  // an operand names a file outside the current directory
};

// The shape of cdrv's arguments (argv[0] left out).
CommandLineShape shape_of(const std::vector<std::string>& arguments);

// The whole run of cdrv. Returns the compiler's exit status, 128 plus the
// signal number when the compiler was killed, or 1 when the compiler could
// not be run or its listing could not be mended.
int run_driver(int argc, char** argv);
