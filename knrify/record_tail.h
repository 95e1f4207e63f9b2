// knrify's part of a record read from a listing line.
#pragma once

struct AuxDeclaration;
struct DeclRecord;

// For a definition, takes the old-style parameter names and declarations
// from the comment after the prototype (a corrupted comment ends the
// program). Returns true for the records knrify keeps: the prototyped ones,
// counting an old-style definition without parameters as prototyped.
bool fill_knrify_tail(DeclRecord* record, const AuxDeclaration& line);
