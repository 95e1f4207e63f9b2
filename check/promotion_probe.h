// Asking the compiler which parameter types the default argument
// promotions change, for the types a text alone cannot settle: a typedef
// from a header, say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/captured_run.h"

struct CompileCommand;

// True when a parameter declaration ("small_t y", "register char c") is
// made of words alone, one of which is neither a keyword nor the name: a
// type name whose meaning lies outside the declaration. Pointers, arrays,
// functions, structures, unions and enumerations are never promoted and
// give false.
bool needs_promotion_probe(std::string_view parameter);

// For each of parameters (declarations as a listing writes them), the type
// the default argument promotions make of its type ("int" or "double"), or
// empty when they leave it, as the compiler judges it at the end of text: a
// copy of text beside path (an absolute name) gets, for each parameter, a
// prototype and then an old-style declaration of one function, which
// conflict just when the promotions change the parameter's type; it is
// compiled, syntax only, with compile. All empty when the copy cannot be
// made or the driver cannot be run.
//
// promoted_by_compiler in two steps, for probes run side by side: the text
// compiled, and the answers in what its compile said.
std::string promotion_probe_text(std::string_view text, const std::vector<std::string>& parameters);
std::vector<std::string> promotions_found(const CapturedRun& run,
                                          const std::vector<std::string>& parameters);
std::vector<std::string> promoted_by_compiler(const CompileCommand& compile, const char* path,
                                              std::string_view text,
                                              const std::vector<std::string>& parameters);
