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

#include "ansify/modern_c/deferred_edits.h"
#include "ansify/modern_c/implicit_int.h"
#include "check/unknown_lists.h"
#include "listing/compile.h"

struct Declarations;
struct Options;

// The parameter list of a function pointer type as the compiler writes it,
// "double (*)(double, int)" -> "double, int"; empty when text is no such
// type or its list is empty.
std::string pointer_parameters(std::string_view type);

// A parameter list of a listing ("char *s, int n") without the parameters'
// names ("char *, int") and without "register", which is no part of a
// parameter's type; empty when a parameter is not a plain one.
std::string without_names(std::string_view list);

// For each source and header the run may edit (the sources compiled with
// their own commands of own_commands or compile, each header in the sources
// that include it): gives each of its declarators "(*name)()", and each
// pointer its old-style definitions return with an empty list, whose stored
// functions, in every source, all have one list and whose calls and stores
// all compile with it, that list: into edits, or, for a parameter of an
// old-style definition or what it returns, into the definition's listing,
// which its conversion and those of its declarations write. Says (unless
// -q) where two functions stored disagree. Returns the lists written into
// definitions' listings, a returned pointer's by its function's name.
// Each probe of a source's stores answers where int is implicit, in answers.
std::vector<WrittenList> find_pointer_prototypes(Declarations& declarations, const Options& options,
                             const CompileCommand& compile, const OwnCommands& own_commands,
                             DeferredEdits& edits, ImplicitIntAnswers& answers);
