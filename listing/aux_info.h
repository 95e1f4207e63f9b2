// Reading a source file's aux-info listing into the tables, after making it
// anew with the compiler driver when it is missing or out of date.
#pragma once

// Loads the declarations of one source file (an absolute name) from its
// listing, the name with aux_suffix appended. keep: leave a listing this call
// makes on disk. is_syscalls: the file is the library-prototype listing,
// which is never made and never tested for freshness. Failures are reported
// here (some counted in error_count); a corrupted listing ends the program.
void read_aux_info(const char* source_name, int keep, int is_syscalls);
