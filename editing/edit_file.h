// Converting one source file and rewriting it in place.
#pragma once

struct NameEntry;

// Converts the file of a file_table entry when it needs it, and rewrites it
// (or, under -n, only says it would).
void edit_source_file(NameEntry* entry);
