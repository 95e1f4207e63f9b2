// Running the compiler driver so that it writes a source file's aux-info
// listing.
#pragma once

#include <string>
#include <vector>

// How the driver is run: its name and the -c option words it keeps; the
// listing and source names are added for each file.
struct CompileCommand {
    std::vector<std::string> words;
};

// The command for compiler_name and the words of the -c options text, split
// as the shell splits words (quotes and backslashes; nothing is expanded or
// run), leaving out the words that would change what the driver produces.
// Ends the program with status 33 when a quotation is not closed.
CompileCommand build_compile_command(const char* compiler_name, const char* options);

// The driver's whole argument vector for one source, as the driver is given
// it: the command's words, "-aux-info", the listing name, "-S", "-o",
// "/dev/null", the source name.
std::vector<std::string> compile_arguments(const CompileCommand& command, const char* source);

// Runs the driver on one source file (an absolute name) so that it writes
// the file's listing. True when the driver exited with status 0; otherwise
// false, after saying why.
bool make_aux_info(const CompileCommand& command, const char* source_name);
