// ansify -C: the C sources named in the listings take the C++ suffix.
#pragma once

#include <vector>

struct SourceFile;

// Renames the file of the listings from name.c to name.cc when it lies in
// one of directories (absolute names), is not excluded by excludes (-x
// wins over -C) and its editing reported no error;
// other names and library_source (the library-prototype source as an
// absolute name, or null) are left alone. A symbolic link to a .c file has
// that file renamed too, and is renamed itself to point at it. A failed rename is reported as an
// error.
void rename_to_cplusplus(const SourceFile& file, const std::vector<const char*>& directories,
                         const std::vector<const char*>& excludes, const char* library_source);
