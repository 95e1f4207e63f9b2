// Compilation databases (compile_commands.json, as build systems write
// them): each source file's own directory and preprocessor and language
// options, so that its listing is made as its build compiles it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/compile.h"

// One source file's entry.
struct DatabaseEntry {
    std::string file;       // absolute, normalised name of the source
    std::string directory;  // absolute directory its compile runs in
    std::vector<std::string> options;  // the kept options, each with its argument
};

// The entries of one database, in its order.
struct CompilationDatabase {
    std::string file;       // the database file's absolute name
    std::string directory;  // absolute directory holding the database file
    std::vector<DatabaseEntry> entries;
    std::unordered_map<std::string, size_t> by_file;  // first entry of each file
};

// Reads the database path names: a compile_commands.json or a directory
// holding one. Entries that are not objects with "directory", "file" and
// "command" or "arguments" are left out. Ends the program after a message
// when the file cannot be read or is not a JSON array.
CompilationDatabase read_compilation_database(const char* path);

// The words of a shell command line: split at unquoted white space, with
// '...' taken literally, "..." with \" \\ \$ \` escaped, and \ escaping the
// next character elsewhere.
std::vector<std::string> split_command_line(std::string_view text);

// Of a compile's words (the compiler and the source included), the options
// that decide how the source is preprocessed and what language it is
// written in, each with its argument: the rest (outputs, dependency files,
// code generation, warnings, optimisation, operands) is dropped.
std::vector<std::string> kept_options(const std::vector<std::string>& words);

// The entry of the source with this absolute name, or null.
const DatabaseEntry* find_entry(const CompilationDatabase& database, const char* source_name);

// The command for a source with an entry: base's driver, the entry's
// options, then base's other words (the -c options, which thus win), run
// in the entry's directory.
CompileCommand entry_command(const CompileCommand& base, const DatabaseEntry& entry);
