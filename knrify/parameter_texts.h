// The old-style parameter declarations of a prototype definition as its
// author wrote them: each parameter's text from the prototype ("unsigned
// long n", "const char *src"), which the compiler's listing only checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/declarator.h"

struct SourceText;

// Why the parameter texts could not be taken, and where.
struct ParameterTextsRefusal {
    std::string cause;  // completes "... not converted: "
    const char* position = nullptr;
};

// The cause that keeps the text of list from being moved or split with
// certainty (a preprocessing line, whose meaning would change, or a literal
// in it), with *where set to its position; null when there is none.
const char* unmovable_content(const SourceText& file, const ParamList& list, const char** where);

// Fills *declarations with one declaration per parameter of the function's
// own list own ("unsigned long n;"), each parameter's text with its comments
// left out, its blanks and line breaks made single spaces, and the lists of
// its function declarators emptied, as the old style requires. names is the
// listing's identifier list ("a, b"): the list must hold as many parameters,
// each declaring its name in that order. False, with *refusal filled in,
// when the list cannot be split with certainty: another count or name (a
// macro that makes parameters), a structure defined in the list, a
// preprocessing line or a literal in it.
bool parameter_texts(const ParamList& own, const char* names,
                     std::vector<std::string>* declarations, ParameterTextsRefusal* refusal);

// The declarator-name of a parameter's text, text[0, size): its last identifier
// outside brackets and outside the lists of function declarators, where the
// list after name itself counts as such a list. Empty when there is none.
std::string_view declared_name(const char* text, size_t size, std::string_view name);

// text with the lists of its function declarators emptied ("(*cmp)(int)"
// gives "(*cmp)()"; a list after name counts as one) and each run of blanks
// made one space, without blanks at either end.
std::string old_style_text(const char* text, size_t size, std::string_view name);
