// ansify -C: the C sources named in the listings take the C++ suffix.
#pragma once

// Renames the file of the absolute name from name.c to name.cc; other names
// and library_source (the library-prototype source as an absolute name, or
// null) are left alone. A failed rename is reported as an error.
void rename_to_cplusplus(const char* name, const char* library_source);
