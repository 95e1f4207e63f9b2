// cdrv's answers about itself: --help and --version describe the driver
// (what it is for, how it is used, the environment it reads) instead of
// reaching the compiler, whose own help is one CDRV_CC away.
#pragma once

#include <optional>
#include <string>
#include <vector>

// When arguments (argv[0] left out) hold "--help" or "--version", prints
// cdrv's help (which wins) or version line to standard output and returns
// the exit status: 0, or 1 when the text cannot be written. Nothing
// otherwise: the arguments are the compiler's.
std::optional<int> describe_self(const std::vector<std::string>& arguments);
