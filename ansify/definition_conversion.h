// Converting an old-style function definition: the header's parameter
// lists receive the texts of the definition's own prototype, and the old
// parameter declarations before the body go.
#pragma once

struct DeclRecord;
struct EditedFile;

// Rewrites the count parameter lists of the header that ends at close with
// record's formals texts. Returns true on success, false (having edited
// nothing) when the identifier before the innermost list is not the
// function's name.
bool rewrite_header_lists(EditedFile& file, const char* close, int count, const DeclRecord* record);

// Converts the definition of record in file, whose line starts at
// line_start, or leaves it as it is with a warning.
void convert_definition(EditedFile& file, const DeclRecord* record, const char* line_start);
