/*
 * Defines build_compile_argv with a body that does nothing with options.
 */
#include "common/compile.h"

void build_compile_argv(const char*) {}
