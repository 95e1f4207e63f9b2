// The declared types of the functions a text declares, as listings give
// them, and their comparison: a conversion may complete a declaration's
// parameter lists or empty them, and change nothing else.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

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
