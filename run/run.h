// The state of one run of a program: its settings, what the listings told,
// and how the compiler driver is run.
#pragma once

#include "editing/declared_types.h"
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
};
