// Running a child program and keeping what it writes to standard error, for
// the checks that read a compiler's diagnostics rather than show them.
#pragma once

#include <string>
#include <vector>

// What a child printed on standard error and how it ended.
struct CapturedRun {
    bool started = false;  // false: the program could not be run
    int exit_code = -1;    // the exit status, or -1 when a signal ended it
    std::string errors;    // everything it wrote to standard error
};

// Runs arguments[0] (looked up along PATH) with arguments, its standard
// output sent to /dev/null and its standard error collected, and waits for
// it to end; in directory, when one is given.
CapturedRun run_capturing_errors(const std::vector<std::string>& arguments,
                                 const char* directory = nullptr);
