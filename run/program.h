// What differs between ansify and knrify, chosen once: each program's entry
// file hands its ProgramVariant to run_program, and the shared code asks
// running_program wherever the two programs part ways.
#pragma once

#include <getopt.h>

struct AuxDeclaration;
struct DeclRecord;
struct NameEntry;
struct SourceFile;

struct ProgramVariant {
    const char* short_options;           // for getopt_long
    const struct option* long_options;   // for getopt_long, ended by a null row
    const char* usage_format;            // takes program_name twice
    // Applies an option only this program has; false when the letter is not one of them.
    bool (*apply_option)(int letter, const char* argument);
    // True when the file holds something this program changes.
    bool (*needs_conversion)(const SourceFile* file);
    // Fills the program's own part of a record read from a listing line;
    // false when the program does not keep the record.
    bool (*fill_record_tail)(DeclRecord* record, const AuxDeclaration& line);
    // The passes only one program has, or null: loading the library listing
    // after the input files' listings, linking each function's declarations
    // before editing, and renaming each file (under -C) after editing.
    void (*load_library_listing)();
    void (*link_declarations)(NameEntry* function);
    void (*rename_file)(NameEntry* file);
    // True for knrify, which says nothing about system headers it may not convert.
    bool silent_on_system_headers;
    // Converts one record of the file being edited, given the first position
    // of its line; first_definition is set for the file's first definition.
    void (*convert_record)(DeclRecord* record, const char* line_start, bool first_definition);
};

// The program this process runs; set by run_program before anything else.
extern const ProgramVariant* running_program;

// The whole run of one program: start-up, processing, exit status (0 or 33).
int run_program(const ProgramVariant& program, int argc, char** argv);

// Prints the usage line and ends the process with status 33.
[[noreturn]] void usage();
