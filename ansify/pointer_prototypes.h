// Parameter types for pointers to functions declared with an empty list,
// "double (*fun)();": under C23 the empty list means no parameters, so the
// functions assigned to such a pointer and the calls through it no longer
// compile. The compiler finds the functions: each pointer is given a list
// that no function has, and every assignment, initialisation and argument
// that stores a function in it is reported with that function's type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ansify/deferred_edits.h"
#include "listing/compile.h"

struct DeclRecord;
struct Declarations;
struct Options;

// A declarator "(*name)()" of a clean copy: where its empty list stands.
struct EmptyPointerList {
    std::string name;
    size_t open;   // offset of its '('
    size_t close;  // offset of its ')'
    int line;
    // Declared by a typedef: its pointers are variables of other names.
    bool in_typedef = false;
    // The old-style definition whose conversion writes the list, from its
    // listing: the list of one of its parameters, or of what it returns.
    DeclRecord* definition = nullptr;
    int returned = 0;  // the returned list's place among the definition's lists; 0: a parameter's
};

// The declarators "(*name)()" of the clean copy [begin, end), in order.
std::vector<EmptyPointerList> empty_pointer_lists(const char* begin, const char* end);

// The list of the pointer to functions name in listed (a listed parameter,
// "int (*cmp) (char *, char *)"), between its parentheses; empty when it is
// not there or the listing does not know it.
std::string listed_pointer_list(std::string_view listed, std::string_view name);

// The parameter list of a function pointer type as the compiler writes it,
// "double (*)(double, int)" -> "double, int"; empty when text is no such
// type or its list is empty.
std::string pointer_parameters(std::string_view type);

// A parameter list of a listing ("char *s, int n") without the parameters'
// names ("char *, int"); empty when a parameter is not a plain one.
std::string without_names(std::string_view list);

// For each source the run may edit, with its own command of own_commands or
// compile: gives each of its declarators "(*name)()", and each pointer its
// old-style definitions return with an empty list, whose stored functions
// all have one list and whose calls and stores all compile with it, that
// list: into edits, or, for a parameter of an old-style definition or what
// it returns, into the definition's listing, which its conversion writes.
// Says (unless -q) where two functions stored disagree.
void find_pointer_prototypes(Declarations& declarations, const Options& options,
                             const CompileCommand& compile, const OwnCommands& own_commands,
                             DeferredEdits& edits);
