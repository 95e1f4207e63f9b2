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

// The declared types of the functions a text declares: for each function
// the canonical texts of its definitions and of its declarations, as the
// listing gives them.
struct FunctionTypes {
    std::vector<std::string> definitions;
    std::vector<std::string> declarations;
};
using TextTypes = std::map<std::string, FunctionTypes>;

// The types of the functions text declares, when written beside path (an
// absolute name) and compiled with compile; nothing when it does not
// compile or leaves no listing, or (after an error) when no temporary copy
// could be made. No file it makes outlives the call, and the driver's own
// output is not shown. With error_lines given, the lines of text the driver
// reported errors at, when it does not compile, are put there.
std::optional<TextTypes> compile_for_types(const CompileCommand& compile, const char* path,
                                           std::string_view text,
                                           std::vector<int>* error_lines = nullptr);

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

// The functions of old_types whose type new_types does not keep: every
// definition and declaration must have the same text as one of the same
// kind before, except that a parameter list of either without a prototype
// matches any list.
std::vector<TypeChange> changed_types(const TextTypes& old_types, const TextTypes& new_types);

// True when two declarator texts of one function agree: the same text
// outside the parameter lists, and the same lists, a list without a
// prototype ("/* ??? */") matching any.
bool same_declared_type(const std::string& function, std::string_view a, std::string_view b);
