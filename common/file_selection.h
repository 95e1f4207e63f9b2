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
