// Writing the int that the author left implicit in the declarations of
// variables and parameters ("register i;", "static count;"), at the places
// the compiler reports with -Wimplicit-int: a compiler that makes implicit
// int an error takes the file then.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "ansify/modern_c/deferred_edits.h"
#include "listing/compile.h"

struct Options;

// A declarator the compiler said defaults to int.
struct ImplicitInt {
    int line;
    int column;  // as the compiler counts it, tabs to the next multiple of 8
    std::string name;
};

// The declarators of the compiler's -Wimplicit-int warnings in messages, by
// the absolute name of their file (relative names are taken from
// directory, or from the working directory when it is empty), once each.
std::map<std::string, std::vector<ImplicitInt>> implicit_ints_in(const std::string& messages,
                                                                 const std::string& directory);

// Where "int " goes in a clean copy [begin, end) (whose byte before begin
// may be read) for the declarator
// of implicit, which has no type: after the storage class and qualifiers
// that begin its declaration or parameter. None (npos) when the declarator
// is not its declaration's first, or the words before it are not such
// (the macros of typeless stand for such words).
size_t int_offset(const char* begin, const char* end, const ImplicitInt& implicit,
                  const std::unordered_set<std::string>& typeless);

// What the probes before the conversion said of whole sources, by the
// source's absolute name. Each compiled with implicit_int_flag among its
// options, so its messages answer where int is implicit as well: the
// declarators the probes change are functions', never a variable's.
using ImplicitIntAnswers = std::map<std::string, std::string>;
inline const std::string implicit_int_flag = "-Wimplicit-int";

// Adds to edits an "int " for each declarator that defaults to int in a
// file the run may edit, as answers say for each input file of options, or
// else as a syntax-only compile of it with its own command of own_commands
// or compile says.
void find_implicit_ints(const Options& options, const CompileCommand& compile,
                        const OwnCommands& own_commands, const ImplicitIntAnswers& answers,
                        DeferredEdits& edits);
