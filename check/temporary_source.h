// Temporary copies of a source text beside the source, for the compiles
// that check a text before it replaces the file: beside it, the copy finds
// the same headers in quotes.
#pragma once

#include <string>
#include <string_view>

// A temporary source beside path (an absolute name), holding text, with the
// given kind and this process's id in its name and ending in ".c" so that
// the driver takes it for C; the first call for a path removes the copies
// that killed runs left beside it. The copy and the name of its listing are registered as temporary
// files. Empty, with errno set, when it cannot be made.
std::string write_temporary_source(const char* path, std::string_view text, const char* kind);

// Removes a file the check made, trying twice since a file left behind
// would be taken for the user's; a failure other than its absence is an
// error.
void remove_temporary(const std::string& name);
