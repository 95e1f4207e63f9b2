// The old-style parameter declarations of a prototype definition as the
// compiler's listing spells them (--listing-types): "long unsigned int n;".
#pragma once

#include <string>
#include <vector>

#include "knrify/parameter_texts.h"

struct DeclRecord;

// Fills *declarations with the listing's declarations of record's
// parameters, one per parameter ("int a; char *b;" gives "int a;" and
// "char *b;"). False, with *refusal filled in, when that would change the
// definition: a word of the function's own list own (a type macro, an array
// size, a qualifier the compiler drops) is missing from them, they hold a
// qualifier more often than the list does (one a typedef name brings), or
// they cannot be placed one per line (a structure body among them).
bool listing_texts(const ParamList& own, const DeclRecord* record,
                   std::vector<std::string>* declarations, ParameterTextsRefusal* refusal);
