// knrify's part of a record read from a listing line.
#pragma once

#include "listing/records.h"

struct AuxDeclaration;

// For a definition, takes the old-style parameter names and declarations
// from the comment after the prototype; a comment not of that form makes
// the line corrupt. Keeps the prototyped records, counting an old-style
// definition without parameters as prototyped, and drops the others.
TailResult fill_knrify_tail(DeclRecord* record, const AuxDeclaration& line);
