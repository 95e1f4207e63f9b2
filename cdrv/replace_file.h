// Replacing a file's content without ever leaving it half written.
#pragma once

#include <string_view>

// Writes content to a temporary file in the same directory as path, gives
// it path's permission bits and renames it over path. On failure reports
// why (naming path), removes the temporary file and returns false.
bool replace_file(const char* path, std::string_view content);
