// Converting an old-style function declaration: its empty parameter lists
// receive the parameter texts of the record linked to it.
#pragma once

struct DeclRecord;

// The identifier of the old variable-argument convention; functions written
// with it are never converted.
inline constexpr char varargs_marker[] = "va_alist";

// True when varargs_marker occurs in text as a whole identifier.
bool has_varargs_marker(const char* text);

// True when no identifier of text, which comes from the listing and is to be
// written for record, is a macro of the file being edited; otherwise false,
// after a warning naming the macro at the line of record.
bool free_of_macros(const char* text, const DeclRecord* record);

// Fills the parameter lists of the declaration of record, whose line starts
// at line_start, from its definition link, or leaves the declaration as it
// is with a warning (none when the link is null).
void convert_declaration(const DeclRecord* record, const char* line_start);
