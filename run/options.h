// The settings of a run that both programs share, as start-up reads them
// from the command line. Each program keeps its own settings with it.
#pragma once

#include <getopt.h>

#include <vector>

#include "support/subprocess.h"

inline constexpr char version_text[] = "3.0.2";

struct Options {
    bool version = false;
    bool quiet = false;
    bool nochange = false;  // -n: say what would be converted, change nothing
    bool nosave = false;    // -N: make no save copy
    bool keep = false;      // -k (and -n): keep the listings the run makes
    bool help = false;           // --help: print the usage and the options, then stop
    bool listing_types = false;  // --listing-types: write parameter types as listed
    bool diff = false;           // --diff: print what would change as a unified diff
    bool check = false;  // --check: name each conversion that would be made, change nothing
    bool verify = true;          // compile each rewritten text before it replaces a file
    const char* check_standard = nullptr;  // --std: the C standard the check compiles with
    int jobs = 0;                // -j: listings made at once; 0: one per processor
    bool no_wait = false;  // --no-wait: fail at once when another run holds a directory
    const char* compile_commands = nullptr;  // --compile-commands: a compilation database
    const char* compiler_name = "cdrv";  // the compiler driver to run
    bool compiler_given = false;         // -p named it; else the one beside the program
    const char* compiler_options = "";   // -c text, split into words
    // Absolute names of the directories whose files may be converted: the
    // working directory, then the -d directories.
    std::vector<const char*> directories;
    std::vector<const char*> excludes;     // -x patterns, as typed
    std::vector<const char*> input_files;  // absolute names of the operands

    // True when the run only tells what it would do (-n, --diff, --check).
    bool changes_nothing() const { return nochange || diff || check; }
    // The compiles to run at once: -j, or one per processor.
    int job_count() const { return jobs > 0 ? jobs : static_cast<int>(processor_count()); }
};

// The options both programs have, for getopt_long: the short ones, and the
// long ones ended by a null row. Long options without a letter have codes
// from long_option_base on.
extern const char common_short_options[];
extern const struct option common_long_options[];
inline constexpr int long_option_base = 256;
