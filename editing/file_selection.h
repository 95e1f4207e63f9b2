// The tests that decide whether a file may be converted. Files are named by
// their absolute names, the keys of file_table.
#pragma once

#include <string>
#include <vector>

struct SourceFile;

// The default include directories of the system C compiler, generated when
// the project is configured; ended by a null entry.
extern const char* const system_include_dirs[];

// True when the absolute name lies under one of system_include_dirs.
bool in_system_include_dir(const char* name);

// True for the library-prototype source, whose name ends in "SYSCALLS.c".
bool is_syscalls_file(const SourceFile* file);

// True when the name lies directly in one of the directories (absolute names).
bool in_listed_directory(const std::vector<const char*>& directories, const char* name);

// True when the name ends in one of the -x patterns, beginning a component.
bool is_excluded(const std::vector<const char*>& excludes, const char* name);

// True when the name may be converted by a run with these directories and
// -x patterns: a C source or header in a listed directory, not excluded.
bool may_be_edited(const std::vector<const char*>& directories,
                   const std::vector<const char*>& excludes, const char* name);

// Why a file that needs converting is left alone by a run with these
// directories and -x patterns, and what would include it: "excluded by -x
// PATTERN", or "outside the directories of the run; -d DIR would include
// it". Empty when it may be edited as far as these tests go.
std::string selection_refusal(const std::vector<const char*>& directories,
                              const std::vector<const char*>& excludes, const char* name);
