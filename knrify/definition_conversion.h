// Turning a prototype definition into an old-style one: the parameter names
// go into the header's list, and one declaration per parameter goes on a line
// of its own between the header and the body. The names and declarations are
// the compiler's, from the record.
#pragma once

struct DeclRecord;
struct EditedFile;

// The ')' that ends the header of the definition whose body's '{' stands on
// the line of file that starts at line_start: the last ')' at or before the
// end of that line, which the '{' must follow.
const char* locate_header_close(EditedFile& file, const char* line_start);

// Rewrites the parameter lists of record's header, the one that ends at
// close and the record's other lists to its left: the function's own
// (leftmost) list receives the names, the others are emptied; the comments
// of each list stay in it. Returns true when done; false (after a warning)
// when the identifier before the function's own list is not the function's
// name, or when an identifier of that list (a type macro, a qualifier) is
// missing from the compiler's declarations, or when those declarations hold
// a qualifier more often than the list (one that a typedef name brings);
// nothing is edited then.
bool reduce_header_lists(EditedFile& file, const char* close, const DeclRecord* record);

// Converts the definition of record, whose line of file starts at
// line_start, indenting each parameter declaration with indent. A variadic
// definition is left as it is, with a warning; a definition that cannot be
// converted exactly stays as it was and the refusal is reported.
void unprototype_definition(EditedFile& file, DeclRecord* record, const char* line_start,
                            const char* indent);
