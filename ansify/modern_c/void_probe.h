// Asking the compiler whether a file uses the value of a function that is
// about to return void: the file is compiled, syntax only, with the
// candidates declared void where they are declared and defined, and every
// complaint about a void value, a void function's pointer or a clash of
// types is taken as a use of the candidates named on its line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CompileCommand;

// A use of a candidate's value, or a clash with its void type.
struct ValueUse {
    std::string function;
    int line;  // of the probed file
};

// The uses of candidates (the functions the file declares, defines or
// calls) in probe_text, the text of the file at path (an absolute name) with
// the candidates made void and its lines marked as file_text's, as compile
// judges it when written beside path. A
// complaint about a void value on a line that names no candidate counts for
// every candidate. Every candidate is used when the copy cannot be made
// (after an error) or the driver cannot be run. What the driver said, when
// it ran, goes to *messages, asked with flags.
std::vector<ValueUse> void_value_uses(const CompileCommand& compile, const char* path,
                                      std::string_view probe_text, std::string_view file_text,
                                      const std::vector<std::string>& candidates,
                                      const std::vector<std::string>& flags,
                                      std::optional<std::string>* messages);
