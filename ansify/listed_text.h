// Checks on the texts that come from a listing (a prototype, a parameter
// list) before ansify writes them into a file.
#pragma once

struct DeclRecord;
struct EditedFile;

// The identifier of the old variable-argument convention; functions written
// with it are never converted.
inline constexpr char varargs_marker[] = "va_alist";

// True when varargs_marker occurs in text as a whole identifier.
bool has_varargs_marker(const char* text);

// True when no identifier of text, which comes from the listing and is to be
// written into file for record, is a macro of file; otherwise false, after a
// warning naming the macro at the line of record.
bool free_of_macros(const EditedFile& file, const char* text, const DeclRecord* record);
