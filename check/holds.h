// Holding back what the check lays a failure to: a function in every file,
// the insertion of a function's declaration in one file, or a whole file
// with each function and insertion that goes back with it; dropping the
// edits of what is held (a function held back keeps the declarations
// inserted for its callers, without a prototype, as its old-style
// definition says); and holding back the functions whose promoted
// parameters a call without their prototype would pass, directly or through
// a pointer. hold_refused, of compiler_check.h, holds back what a
// conversion refused.
#pragma once

#include <vector>

#include "check/check_state.h"

// True when hold is among held.
bool is_held(const Held& held, const Hold& hold);

// Applies a hold, saying why the first time; true when it held something
// new back.
bool apply(CheckState& check, const Hold& hold);

// Drops, in every file, the edits the holds so far call for.
void drop_all_held(CheckState& check);

// Holds back each function whose parameters the promotions change that a
// call of the run will reach without its prototype, naming such a place;
// true when it held one back.
bool hold_unprototyped_calls(CheckState& check, const std::vector<CheckUnit>& units);
