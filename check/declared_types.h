// The declared types of the functions a text declares, as listings give
// them, and their comparison: a conversion may complete a declaration's
// parameter lists or empty them, and change nothing else.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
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

// The functions whose int return type, written or implicit, the run makes
// void, since they return no value.
using VoidReturns = std::unordered_set<std::string>;

// The functions of old_types whose type new_types does not keep: every
// definition and declaration must have the same text as one of the same
// kind before, except that a parameter list of either without a prototype
// matches any list, and a function of made_void (when given) may return
// void where it returned int.
std::vector<TypeChange> changed_types(const TextTypes& old_types, const TextTypes& new_types,
                                      const VoidReturns* made_void);

// True when two declarator texts of one function agree: the same text
// outside the parameter lists, and the same lists, a list without a
// prototype ("/* ??? */") matching any.
bool same_declared_type(const std::string& function, std::string_view a, std::string_view b);
