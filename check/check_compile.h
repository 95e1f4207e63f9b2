// The compiles of the compiler's check: a text is compiled from a
// temporary copy beside its file, through the driver and options of the
// run, into a temporary listing that gives the types of the functions it
// declares, with the driver's diagnostics kept to be read.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_diagnostics.h"
#include "check/declared_types.h"

struct CompileCommand;

// The rules the driver compiles a text of the check by: its own choice (a
// listing's, since it writes one), a listing's (old code accepted, the
// command's errors warnings and its standard one before C23), or the
// command's own, as the compiler the code moves to will.
enum class CheckRules { driver_default, listing, command };

// A compile of the check, started and not yet waited for.
struct CheckCompile {
    const CompileCommand* compile = nullptr;
    std::string path;    // the file whose text is compiled (an absolute name)
    std::string source;  // the temporary copy; empty when none could be made
    std::string given;   // its name as the driver is given it
    std::string directory;  // where the driver runs; empty: here
    int pid = -1;        // the driver; -1 when it did not start
    int null = -1;       // the driver's standard output
    int kept = -1;       // its standard error, kept to be read
    bool failed = false;  // an error of the system was reported
    bool waited = false;  // the driver has ended, with status
    int status = -1;      // in spawn_child's encoding
    int wait_error = 0;   // the error of a failed wait for it
};

// A place where a function is used or declared without its prototype.
struct UnprototypedUse {
    std::string function;
    std::string file;  // absolute name
    int line = 0;
    bool called = false;  // a call with no declaration in scope
};

// What a compile of the check found.
struct CheckOutcome {
    bool failed = false;    // it could not be run or read: an error was reported
    bool compiled = false;  // the driver exited with status 0 and left a listing
    std::vector<Diagnostic> diagnostics;
    // The types the listing gives, by the absolute name of the file that
    // declares them (the compiled file's own under its path).
    std::map<std::string, TextTypes> types;
    // The places where a function is called with no declaration in scope,
    // or declared without a prototype: calls there do not see one.
    std::vector<UnprototypedUse> unprototyped;
};

// Starts the driver of compile, with the further options flags, on a copy
// of text written beside path (an absolute name), by rules. A failure of the system
// is reported and kept in the result.
CheckCompile start_check_compile(const CompileCommand& compile, const char* path,
                                 std::string_view text, const std::vector<std::string>& flags,
                                 CheckRules rules = CheckRules::driver_default);

// Waits for the driver of a compile start_check_compile started to end,
// without reading anything: the next compile may start before it is read.
void wait_for_check_compile(CheckCompile& run);

// Waits for a compile start_check_compile started, reads what it left, and
// removes every file it made.
CheckOutcome finish_check_compile(CheckCompile& run);

// Waits for a compile start_check_compile started whose outcome is of no
// use, and removes every file it made; reports nothing.
void abandon_check_compile(CheckCompile& run);

// The classes of warnings that GCC 14 makes errors by default which the
// driver of compile knows, asked of it once with a copy of an empty text
// beside path. Sets *failed when that compile failed, as reported.
std::vector<std::string> known_error_classes(const CompileCommand& compile, const char* path,
                                             bool* failed);

// The diagnostics of a syntax-only compile of text (which names its file
// with "#line"), written beside path, with the further options flags, by
// rules. A
// failure of the system, or a compiler killed, is reported and sets *failed.
std::vector<Diagnostic> syntax_diagnostics(const CompileCommand& compile, const char* path,
                                           std::string_view text,
                                           const std::vector<std::string>& flags, bool* failed,
                                           CheckRules rules = CheckRules::driver_default);

// The absolute name of a file as the driver names it in a diagnostic, when
// it runs in directory (empty: here).
std::string diagnostic_file_path(const std::string& file, const std::string& directory);

// Where the driver of compile looks for included headers beyond the
// includer's own directory, as absolute names ending in '/'.
struct IncludeSearch {
    std::vector<std::string> quoted;     // -iquote: for quoted names only
    std::vector<std::string> bracketed;  // -I, -isystem, -idirafter: for both
};
IncludeSearch include_search(const CompileCommand& compile);

// The real names of the files that the lines of a source (source_text, at
// source_path) include: a quoted name from the source's directory first,
// then as search says, a name in angle brackets as search says. A failure
// of the system other than a missing file is reported.
std::vector<std::string> included_files(std::string_view source_text, const char* source_path,
                                        const IncludeSearch& search);

// included_files without search: the files included by a quoted name
// relative to the source's directory.
std::vector<std::string> quoted_includes(std::string_view source_text, const char* source_path);

// A file's new text as the check compiles it: the text of path, with a
// "#line" that names path, and each line that includes a header, found as
// included_files finds it, that inlined(real name) gives a text and name
// for replaced by that text, between "#line"s that name the header and then
// the includer again, recursively; a header that says "#pragma once" only
// the first time. Includes of other files by a name relative to an inlined
// header's directory are given the header's directory.
struct InlinedHeader {
    std::string path;  // the header's absolute name
    std::string text;
};
using InlineLookup = std::function<std::optional<InlinedHeader>(const std::string& real)>;
std::string check_text(const char* path, std::string_view text, const IncludeSearch& search,
                       const InlineLookup& inlined);
