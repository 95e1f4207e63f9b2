// The tests that decide whether a file may be converted. Files are named by
// their absolute names, the keys of file_table.
#pragma once

struct SourceFile;

// A default include directory of the system C compiler. Only the directory
// text is consulted; the label and flags are carried along.
struct IncludeDir {
    const char* directory;
    const char* label;
    int flag1;
    int flag2;
};

// Generated when the project is configured; ended by a null directory.
extern const IncludeDir system_include_dirs[];

// True when the absolute name lies under one of system_include_dirs.
bool in_system_include_dir(const char* name);

// True for the library-prototype source, whose name ends in "SYSCALLS.c".
bool is_syscalls_file(const SourceFile* file);

// True when the name lies directly in working_directory or a -d directory.
bool in_listed_directory(const char* name);

// True when the name ends in a -x pattern that begins a component.
bool is_excluded(const char* name);

// True when the file holds something the running program changes.
bool needs_conversion(const SourceFile* file);
