// Turning a prototype declaration into an old-style one: the parameter lists
// of its declarator are emptied, everything else stays as it was written.
#pragma once

struct DeclRecord;

// The last character of the line that starts at line_start: the one before
// the newline that ends it, or before clean_end on a last line without one.
const char* last_of_line(const char* line_start);

// Empties the parameter lists of the declaration of record's function on the
// line that starts at line_start, keeping their comments between the
// parentheses. When the declaration cannot be found exactly once on that
// line, or what follows the name there cannot be its parameter lists (a
// call), it stays as it was and the refusal is reported; a variadic one
// stays as it was with a warning.
void unprototype_declaration(DeclRecord* record, const char* line_start);
