// The settings of a run that both programs share, as start-up reads them
// from the command line. Each program keeps its own settings with it.
#pragma once

#include <vector>

inline constexpr char version_text[] = "3.0.2";

struct Options {
    bool version = false;
    bool quiet = false;
    bool nochange = false;  // -n: say what would be converted, change nothing
    bool nosave = false;    // -N: make no save copy
    bool keep = false;      // -k (and -n): keep the listings the run makes
    const char* compiler_name = "cdrv";  // the compiler driver to run
    const char* compiler_options = "";   // -c text, split into words
    // Absolute names of the directories whose files may be converted: the
    // working directory, then the -d directories.
    std::vector<const char*> directories;
    std::vector<const char*> excludes;     // -x patterns, as typed
    std::vector<const char*> input_files;  // absolute names of the operands
};
