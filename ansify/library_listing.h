// The listing of the C library's prototypes (SYSCALLS.cX), which ansify
// reads after the listings of the input files.
#pragma once

// The library-prototype source, whose listing is this name with aux_suffix:
// in syscalls_dir (the -B directory) when it is set, else in the target
// directory below CDRV_EXEC_PREFIX or the built-in prefix.
const char* build_syscalls_path(const char* syscalls_dir);
