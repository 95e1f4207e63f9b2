// Reading a whole file, and replacing a file's content without ever leaving
// it half written.
#pragma once

#include <string>
#include <string_view>

// Reads the whole file named path into *content. Returns 0, or the error
// number of the step that failed (EIO when the file shrank while read).
int read_file_content(const char* path, std::string* content);

// Writes content to a temporary file in the same directory as path, gives
// it path's permission bits and renames it over path. On failure reports
// why (naming path), removes the temporary file and returns false.
bool replace_file_content(const char* path, std::string_view content);
