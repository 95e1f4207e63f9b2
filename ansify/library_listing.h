// The listing of the C library's prototypes (SYSCALLS.cX), which ansify
// reads after the listings of the input files.
#pragma once

// The library-prototype source, whose listing is this name with aux_suffix:
// in syscalls_dir (the -B directory) when it is set; else in the target
// directory below CDRV_EXEC_PREFIX when that is set; else below the prefix
// an installation puts beside the program, program_dir/../lib/cdrv-lib/
// (program_dir is the program's own directory; when it is empty, the
// built-in prefix).
const char* build_syscalls_path(const char* syscalls_dir, const char* program_dir);
