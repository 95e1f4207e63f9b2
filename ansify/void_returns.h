// Functions that return nothing: an old-style definition without a return
// type whose body returns no value becomes void, in its definition and in
// all its declarations, so that its "return;" is not an error where it
// would be made int. A caller that uses its value keeps it int.
#pragma once

#include <string>
#include <unordered_set>

#include "listing/compile.h"

struct Declarations;
struct Options;

using VoidReturns = std::unordered_set<std::string>;

// The functions of the run that become void: each has one definition, old
// style, without a return type, that is not main, has no "return" with a
// value and converts with the parameters its source declares; every declaration of it stands in a file the run may edit, alone
// or with functions that become void too, and in no header that a source
// declaring or defining it includes (the check of the source would read
// the header's old text); and the compiler, given each file
// that declares, defines, calls or includes a declaration of them (with its
// own command of own_commands, or compile) with them void, finds no use of
// their values. Says (unless -q) where a value kept one int. Their
// definitions' records list them void from here on, and the compiler's
// check takes void for their int.
VoidReturns find_void_returns(Declarations& declarations, const Options& options,
                              const CompileCommand& compile, const OwnCommands& own_commands);
