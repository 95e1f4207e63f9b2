// The state of one run of a program: its settings, what the listings told,
// and how the compiler driver is run.
#pragma once

#include "check/declared_types.h"
#include "check/unknown_lists.h"
#include "listing/compile.h"
#include "listing/records.h"
#include "run/options.h"

struct Run {
    Options options;
    Declarations declarations;
    CompileCommand compile;
    OwnCommands own_commands;  // from a compilation database
    // The functions the program makes void; the check takes void for their int.
    VoidReturns made_void;
    // The lists ansify filled into the listings of old-style definitions'
    // pointers declared with an empty list; the check takes them as meant.
    std::vector<WrittenList> filled_lists;
};
