// Running the compiler driver so that it writes a source file's aux-info
// listing.
#pragma once

// The driver's argument vector, built once and reused for every compilation:
// compiler_name, the kept -c words, "-aux-info", the listing name, "-S", "-o",
// "/dev/null", the source name, and a null entry.
extern char** compile_argv;
extern int aux_name_slot;     // index of the listing name in compile_argv
extern int source_name_slot;  // index of the source name in compile_argv

// Builds compile_argv from compiler_name and the words of the -c options
// text, leaving out the words that would change what the driver produces.
void build_compile_argv(const char* options);

// Runs the driver on one source file (an absolute name) so that it writes the
// file's listing. Returns 1 when the driver exited with status 0, else 0 after
// saying why.
int make_aux_info(const char* source_name);
