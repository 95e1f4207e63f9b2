// What differs between ansify and knrify, chosen once: each program's entry
// file hands its Program to run_program, and the shared passes ask it
// wherever the two programs part ways. A program keeps its own settings.
#pragma once

#include <getopt.h>

#include "listing/records.h"
#include "run/edit_file.h"
#include "run/options.h"

struct Run;

class Program : public RecordConverter {
public:
    // The options only this program has, for getopt_long: short_options and
    // long_options (ended by a null row) are added to those both programs
    // have. usage_format takes the program name twice; option_help holds
    // the --help lines of this program's own options.
    Program(const char* short_options, const struct option* long_options,
            const char* usage_format, const char* option_help, TailFiller fill_record_tail)
        : short_options(short_options),
          long_options(long_options),
          usage_format(usage_format),
          option_help(option_help),
          fill_record_tail(fill_record_tail) {}

    const char* const short_options;
    const struct option* const long_options;
    const char* const usage_format;
    const char* const option_help;
    // Fills the program's own part of a record read from a listing line.
    const TailFiller fill_record_tail;

    // Applies an option only this program has; false when the letter is not
    // one of them.
    virtual bool apply_option(int letter, const char* argument) = 0;

    // The settings of the run, set before any pass runs; conversions read
    // the shared ones (such as --listing-types) from here.
    const Options* options = nullptr;

    // The passes only one program has: reading a further listing after
    // those of the input files, linking the declarations of every function
    // once all records are in line order, and a pass after every file is
    // edited.
    virtual void load_more_listings(Run&) {}
    // Work on the input file name, whose listing was just read, that the
    // passes after the listings would do, done ahead while a processor
    // is free beside the compiles of later listings.
    virtual void prepare_input(Run&, const char* /* name */) {}
    virtual void link_declarations(Run&) {}
    virtual void after_editing(Run&) {}

    // True when the program writes old-style code: its check then compiles
    // under the listing's standard unless --std names one, since a compiler
    // whose default is C23 would take its "()" for "(void)".
    virtual bool writes_old_style() const { return false; }
};

// The whole run of one program: start-up, processing, exit status (0 or 33).
int run_program(Program& program, int argc, char** argv);
