// ansify's part of a record read from a listing line.
#pragma once

#include "listing/records.h"

struct AuxDeclaration;

// Sets is_implicit and is_static and copies every parameter list into
// formals, leftmost first. Keeps every record.
TailResult fill_ansify_tail(DeclRecord* record, const AuxDeclaration& line);
