// Converting an old-style function declaration: its empty parameter lists
// receive the parameter texts of the record linked to it.
#pragma once

struct DeclRecord;
struct EditedFile;

// Fills the parameter lists of the declaration of record in file, whose
// line starts at line_start, from its definition link, or leaves the
// declaration as it is with a warning (none when the link is null).
void convert_declaration(EditedFile& file, const DeclRecord* record, const char* line_start);
