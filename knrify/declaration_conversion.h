// Turning a prototype declaration into an old-style one: the parameter lists
// of its declarator are emptied, everything else stays as it was written.
#pragma once

struct DeclRecord;

// The last character of the line that starts at line_start: the one before
// the newline that ends it, or before clean_end on a last line without one.
const char* last_of_line(const char* line_start);

// The first attribute ("__attribute__" or "__attribute") written in the
// statement around [from, to]: from the ';', '{' or '}' before from to the
// ';' or '{' after to. Null when there is none. An attribute that names
// parameters (nonnull, access, format) makes the compiler reject the
// function once its prototype is gone.
const char* attribute_in_statement(const char* from, const char* to);

// Reports, unless -q, that the attribute at position, in the statement of
// record's function, keeps the function's prototype.
void report_attribute(const DeclRecord* record, const char* position);

// Empties the parameter lists of the declaration of record's function on the
// line that starts at line_start, keeping their comments between the
// parentheses. When the declaration cannot be found exactly once on that
// line, or what follows the name there cannot be its parameter lists (a
// call) or holds an attribute, it stays as it was and the refusal is
// reported; a variadic one stays as it was with a warning.
void unprototype_declaration(DeclRecord* record, const char* line_start);
