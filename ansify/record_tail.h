// ansify's part of a record read from a listing line.
#pragma once

struct AuxDeclaration;
struct DeclRecord;

// Sets is_implicit and is_static and copies every parameter list into
// formals, leftmost first. Keeps every record: returns true.
bool fill_ansify_tail(DeclRecord* record, const AuxDeclaration& line);
