// What --check says of a file: each conversion that would change it, at
// its line, in the form editors and CI annotations read.
#pragma once

struct EditedFile;

// Names each conversion whose edits change file's text: a definition or a
// declaration at the line of its first change, and each implicit
// declaration that an inserted one replaces at the line of the call.
// Shown even under -q.
void report_conversions(EditedFile& file);
