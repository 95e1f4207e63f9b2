// Converting an old-style function definition: the header's parameter
// lists receive the texts of the definition's own prototype, and the old
// parameter declarations before the body go.
#pragma once

struct DeclRecord;

// The ')' that ends the last parameter list of the header of the definition
// whose recorded line starts at line_start: the rightmost ')' at or before
// the end of that line that is followed by '{' or a letter.
const char* find_header_close(const char* line_start);

// Rewrites the count parameter lists of the header that ends at close with
// record's formals texts. Returns 0 on success, 1 (having emitted nothing)
// when the identifier before the innermost list is not the function's name.
int rewrite_header_lists(const char* close, int count, const DeclRecord* record);

// Converts the definition of record, whose line starts at line_start, or
// leaves it as it is with a warning.
void convert_definition(const DeclRecord* record, const char* line_start);
