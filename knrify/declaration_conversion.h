// Turning a prototype declaration into an old-style one: the parameter lists
// of its declarator are emptied, everything else stays as it was written.
#pragma once

struct DeclRecord;
struct EditedFile;

// Empties the parameter lists of the declaration of record's function on the
// line of file that starts at line_start, keeping their comments between the
// parentheses. When the declaration cannot be found exactly once on that
// line, or what follows the name there cannot be its parameter lists (a
// call) or holds an attribute, it stays as it was and the refusal is
// reported; a variadic one stays as it was with a warning.
void unprototype_declaration(EditedFile& file, DeclRecord* record, const char* line_start);
