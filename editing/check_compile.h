// The compiles of the compiler's check: a text is compiled from a
// temporary copy beside its file, through the driver and options of the
// run, into a temporary listing that gives the types of the functions it
// declares.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/declared_types.h"

struct CompileCommand;

// A compile of a text for the types it declares, started and not yet
// waited for.
struct TypesCompile {
    const CompileCommand* compile = nullptr;
    std::string source;  // the temporary copy; empty when none could be made
    std::string given;   // its name as the driver is given it
    int pid = -1;        // the driver; -1 when it did not start
    int null = -1;       // the driver's standard output
    int kept = -1;       // its standard error, kept to be read; -1: thrown away
    bool failed = false;  // an error of the system was reported
};

// Starts the compile of text that compile_for_types waits for; with
// want_error_lines, the driver's messages are kept for the lines of its
// errors.
TypesCompile start_types_compile(const CompileCommand& compile, const char* path,
                                 std::string_view text, bool want_error_lines);

// Waits for a compile start_types_compile started and gives what
// compile_for_types gives.
std::optional<TextTypes> finish_types_compile(TypesCompile& run, std::vector<int>* error_lines);

// The types of the functions text declares, when written beside path (an
// absolute name) and compiled with compile; nothing when it does not
// compile or leaves no listing, or (after an error) when no temporary copy
// could be made. No file it makes outlives the call, and the driver's own
// output is not shown. With error_lines given, the lines of text the driver
// reported errors at, when it does not compile, are put there.
std::optional<TextTypes> compile_for_types(const CompileCommand& compile, const char* path,
                                           std::string_view text,
                                           std::vector<int>* error_lines = nullptr);

// The real names of the files that the lines of a source (source_text, at
// source_path) include by a quoted name relative to its directory.
std::vector<std::string> quoted_includes(std::string_view source_text, const char* source_path);

// The text of a source (source_text, at source_path) with each line that
// includes the header at header_path by a quoted name, relative to the
// source's directory, replaced by header_text: the header checked where it
// is used, with the types it needs declared. Empty when no such line is
// there.
std::string with_header_inlined(std::string_view source_text, const char* source_path,
                                const char* header_path, std::string_view header_text);
