// The listing of the C library's prototypes (SYSCALLS.cX), which ansify
// reads after the listings of the input files.
#pragma once

// The library-prototype source, whose listing is this name with aux_suffix;
// null until load_library_listing has built it.
extern const char* syscalls_path;

// The library-prototype source in the -B directory, else in the target
// directory below CDRV_EXEC_PREFIX or the built-in prefix.
const char* build_syscalls_path();

// Builds syscalls_path and reads its listing, which is never made and never
// deleted; a missing listing is only warned about.
void load_library_listing();

