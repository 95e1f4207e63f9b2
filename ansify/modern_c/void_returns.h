// Functions that return nothing: an old-style definition without a return
// type whose body returns no value becomes void, in its definition and in
// all its declarations, so that its "return;" is not an error where it
// would be made int. A caller that uses its value keeps it int.
#pragma once

#include "ansify/modern_c/implicit_int.h"
#include "check/declared_types.h"
#include "listing/compile.h"

struct Declarations;
struct Options;

// The functions of the run that become void: each has one definition, old
// style, without a return type, that is not main, has no "return" with a
// value and converts with the parameters its source declares; every
// declaration of it stands in a file the run may edit, alone or with
// functions that become void too; and the compiler, given each source that
// declares, defines or calls them, or includes a header that declares them
// (with its own command of own_commands, or compile), with them void in it
// and in those headers, finds no use of their values. Says (unless -q)
// where a value kept one int. Their definitions' records list them void
// from here on.
// Each probe's messages answer where int is implicit, in answers.
VoidReturns find_void_returns(Declarations& declarations, const Options& options,
                              const CompileCommand& compile, const OwnCommands& own_commands,
                              ImplicitIntAnswers& answers);
