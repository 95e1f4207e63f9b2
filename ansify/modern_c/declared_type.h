// The return type a function declaration spells out before its
// declarators, read in the clean copy: ansify writes the type where the
// author left it implicit, and turns an int one into void for a function
// that returns nothing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct EditedFile;

// The specifiers of one declaration statement.
struct DeclaredType {
    const char* statement = nullptr;   // its first character
    const char* declarator = nullptr;  // its first declarator's: where a missing type goes
    const char* end = nullptr;         // its ';', or null when none was found
    bool has_type = false;             // a specifier names a type
    std::string_view int_word;         // the one type specifier, when it is "int"
    bool first = true;                 // the declarator read from is the first
    bool after_brace = false;          // the statement follows a '}', perhaps a tag's body
};

// The declaration statement whose declarator names a function at name, a
// position in the clean copy [begin, end); the words of typeless (macros
// of storage classes) name no type either.
DeclaredType read_declared_type(const char* begin, const char* end, const char* name,
                                const std::unordered_set<std::string>& typeless);

// The names of the statement's declarators when each is a function's name
// followed by its parameter list, "f(), g(int)"; empty otherwise.
std::vector<std::string_view> declared_functions(const DeclaredType& type);

// Writes return_type ("int" or "void") as the type of the declaration at
// type: before its first declarator when it has none (once, whichever of
// its declarators is converted first), or in place of its "int" for
// "void". Only an int that becomes void is an edit of the running
// conversion's function; an int made explicit changes no type and stands
// alone.
void write_return_type(EditedFile& file, const DeclaredType& type, const std::string& return_type);
