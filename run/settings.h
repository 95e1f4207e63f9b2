// The process-wide settings: fixed during start-up, only read afterwards
// (error_count excepted).
#pragma once

#include <vector>

#include "support/text.h"

extern const char* program_name;       // first word of every diagnostic
extern const char* working_directory;  // absolute name of the current directory
extern StringList* directory_list;     // directories whose files may be converted
extern StringList* exclude_list;       // -x patterns, as typed
extern const char* compiler_name;      // compiler driver to run ("cdrv")
extern const char* compiler_options;   // -c text, split into words when the driver runs
extern const char* syscalls_dir;       // -B directory of the library-prototype listing, or null
extern const char* indent_string;      // put before each parameter declaration knrify writes

extern int opt_version;
extern int opt_quiet;
extern int opt_nochange;
extern int opt_nosave;
extern int opt_keep;
extern int opt_local;
extern int opt_global;
extern int opt_cplusplus;

// Non-fatal errors so far; any makes the exit status 33.
extern int error_count;

// Absolute names of the accepted operands, in command-line order.
extern std::vector<const char*> input_files;

// The constant texts of both programs.
inline constexpr char version_text[] = "3.0.2";
inline constexpr char aux_suffix[] = "X";
inline constexpr char save_suffix[] = "sav";
inline constexpr char cplusplus_suffix[] = "cc";
