// ansify -C: the C sources named in the listings take the C++ suffix.
#pragma once

struct NameEntry;

// Renames the file of a file_table entry from name.c to name.cc; other
// names and the library-prototype source are left alone. A failed rename is
// warned about and counted in error_count.
void rename_to_cplusplus(NameEntry* entry);
