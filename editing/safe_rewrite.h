// Replacing a source file's contents without ever losing them: the old
// contents are kept under a save name, and the new ones reach the file's
// name only by a rename once they are wholly on disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "support/atomic_file.h"

// The suffix of save copies.
inline constexpr char save_suffix[] = "sav";

// The save name of a file: name.c is saved as name.sav, any other file under
// its whole name and ".sav" (name.h as name.h.sav).
std::string save_name_of(const char* path);

// Gives the file path a second name, its save name, holding the old
// contents, which are those of contents_path (the file a symbolic link path
// points to, else path itself). Where the file system has no second names,
// path is a link, or copy is set (the file is to be written in place), the
// save name gets a copy, synced to the disk. When the save name is taken
// already it is left alone: when it holds the same text, a warning says so
// (unless -q); otherwise the text goes to the first free numbered copy
// "SAVE.~N~" (unless one holds it already) and a warning, shown even under
// -q, names it. Returns false, after reporting, when no copy could be made.
bool make_save_copy(const char* path, const char* contents_path, bool copy = false);

// Copies the file from into a new file to (which must not exist yet) with
// the same permission bits, flushed to disk. Returns 0, or the error number
// of the step that failed, after removing a partial copy (reporting when it
// cannot be removed).
int copy_to_new_file(const char* from, const char* to);

// Reports the failed step of replacing the contents of path.
void report_replace_failure(const char* path, const ReplaceFailure& failure);
