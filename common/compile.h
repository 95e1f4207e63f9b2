// Running the compiler driver so that it writes a source file's aux-info
// listing.
#pragma once

// Builds the driver's argument vector once, from compiler_name and the words
// of the -c options text.
void build_compile_argv(const char* options);
