// The compiles of the probes that ask the compiler about a text before any
// file is converted: the text, which names its file's lines with "#line",
// is copied beside the file, so that it finds the same headers in quotes,
// and compiled syntax only; the probe reads the diagnostics.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/captured_run.h"

struct CompileCommand;

// One probe compile to run among others.
struct ProbeRequest {
    const CompileCommand* compile = nullptr;
    const char* path = nullptr;  // the file the text stands for (an absolute name)
    std::string text;
    std::vector<std::string> flags;
};

// What the driver says of each request, in their order, as probe_compile
// gives it; up to jobs compiles run at once. reading(i) is called before
// the wait for request i.
std::vector<CapturedRun> probe_compiles(const std::vector<ProbeRequest>& requests, int jobs,
                                        const std::function<void(size_t)>& reading);

// What the driver of compile says, syntax only with the further options
// flags, of a temporary copy of text beside path (an absolute name), which
// is removed afterwards. When the copy cannot be made, or the compile
// cannot be run or read or fails for a reason other than its text's
// diagnostics, the failure of the check is reported and the result is not
// started.
CapturedRun probe_compile(const CompileCommand& compile, const char* path, std::string_view text,
                          const std::vector<std::string>& flags = {});

// What the driver of compile says, syntax only with the further options
// flags, of the file at path itself, judged as probe_compile judges it.
CapturedRun probe_source(const CompileCommand& compile, const std::vector<std::string>& flags,
                         const char* path);
