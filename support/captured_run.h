// Running a child program and keeping what it writes to standard error, for
// the checks that read a compiler's diagnostics rather than show them. The
// child belongs to the run, as every child started by support/subprocess
// does; its standard error goes to an unnamed temporary file, so that
// several may run at once.
#pragma once

#include <string>
#include <vector>

// What a child printed on standard error and how it ended.
struct CapturedRun {
    bool started = false;  // false: the program could not be run
    int exit_code = -1;    // the exit status, or -1 when a signal ended it
    int signal = 0;        // the signal that ended it, or 0
    std::string errors;    // everything it wrote to standard error
    // What kept it from being run, waited for or read, in words ("wait: No
    // child processes"); empty when nothing did.
    std::string failure;
};

// A child started by start_capturing_errors and not yet finished.
struct CapturingChild {
    int pid = -1;        // -1: it could not be started
    int errors_fd = -1;  // its standard error
    std::string failure;  // why it could not be started
};

// Starts arguments[0] (looked up along PATH) with arguments, its standard
// output sent to /dev/null and its standard error kept, in directory and
// with environment_entry ("NAME=value") when given; returns without waiting.
CapturingChild start_capturing_errors(const std::vector<std::string>& arguments,
                                      const char* directory = nullptr,
                                      const char* environment_entry = nullptr);

// Waits for a child start_capturing_errors started and gives what it wrote
// to standard error and how it ended.
CapturedRun finish_capturing_errors(CapturingChild& child);

// start_capturing_errors, then finish_capturing_errors.
CapturedRun run_capturing_errors(const std::vector<std::string>& arguments,
                                 const char* directory = nullptr);
