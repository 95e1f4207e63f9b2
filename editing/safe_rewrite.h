// Replacing a file's contents without ever losing them: the old contents are
// kept under a save name, and the new ones reach the file's name only by a
// rename once they are wholly on disk.
#pragma once

#include <sys/types.h>

#include <cstddef>

// The save name of a file: its name without the last character, followed by
// "sav" (name.c is saved as name.sav). A fresh text.
char* save_name_of(const char* path);

// Gives the file a second name, its save name, holding the old contents (a
// copy where the file system has no second names).
// When the save name is taken already, warns (unless -q) and leaves it
// alone. Returns false, after reporting, when no copy could be made.
bool make_save_copy(const char* path);

// Copies the file from into a new file to (which must not exist yet) with
// the same permission bits, flushed to disk. Returns 0, or the error number
// of the step that failed, after removing a partial copy.
int copy_to_new_file(const char* from, const char* to);

// Replaces the contents of path with count bytes from data, the file
// getting mode. The bytes go to a temporary file in the same directory that
// is renamed over path; on any failure it is removed and path keeps its old
// contents. Returns false after reporting the failure.
bool replace_file(const char* path, const char* data, size_t count, mode_t mode);
