// The compiler's check of a rewritten text: the text is compiled alone,
// from a temporary copy beside the file, through the driver and options of
// the run, into a temporary listing, and the types of the functions it
// declares are compared with those of the old text, compiled the same way.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CompileCommand;
struct SourceFile;

// The declared types of the functions a text declares: for each function
// the canonical texts of its definitions and of its declarations, as the
// listing gives them.
struct FunctionTypes {
    std::vector<std::string> definitions;
    std::vector<std::string> declarations;
};
using TextTypes = std::map<std::string, FunctionTypes>;

// The types the records of source give, by function, as a listing of the
// source's text alone gives them.
TextTypes types_of(const SourceFile* source);

// Adds the types of more to those of types.
void add_types(TextTypes& types, const TextTypes& more);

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

// A function whose type the new text changed, and how.
struct TypeChange {
    std::string function;
    std::string cause;
};

// Lets the check take function's int return type, written or implicit, and
// void as the same: the run makes void the functions that return no value.
void allow_void_return(const std::string& function);

// The functions of old_types whose type new_types does not keep: every
// definition and declaration must have the same text as one of the same
// kind before, except that a parameter list of either without a prototype
// matches any list, and a function allow_void_return names may return void
// where it returned int.
std::vector<TypeChange> changed_types(const TextTypes& old_types, const TextTypes& new_types);

// True when two declarator texts of one function agree: the same text
// outside the parameter lists, and the same lists, a list without a
// prototype ("/* ??? */") matching any.
bool same_declared_type(const std::string& function, std::string_view a, std::string_view b);
