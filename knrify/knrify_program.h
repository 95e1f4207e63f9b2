// knrify's side of the shared code: its options and its passes.
#pragma once

#include "run/program.h"

extern const ProgramVariant knrify_program;
