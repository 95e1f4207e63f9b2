// End-to-end tests run the built programs in a fresh temporary directory,
// which is removed when the test passes and kept for inspection when it fails.
#pragma once

#include <string>
#include <vector>

// A file of a test case, by its name relative to the sandbox.
struct File {
    std::string name;
    std::string content;
};

// What one command printed and how it ended.
struct RunResult {
    int status;          // exit status, or 128 + signal number
    std::string output;  // standard output
    std::string errors;  // standard error
};

class Sandbox {
public:
    Sandbox();
    ~Sandbox();

    // The sandbox's absolute name; commands run in it.
    const std::string& dir() const { return dir_; }

    // Writes a file (creating its directories), relative to the sandbox.
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Runs a /bin/sh command line in the sandbox, with the built programs and
    // the test tools (tests/bin: the fake compiler driver) first on PATH.
    RunResult run(const std::string& command) const;

private:
    std::string dir_;
};

// Builds the fault-injection library tests/faults/shim.c into the sandbox
// as shim.so; false when it cannot be built.
bool build_fault_shim(const Sandbox& sandbox);

// The build tree's bin directory and the source tree's tests/bin directory.
std::string built_program_dir();
std::string test_tools_dir();

// The lines of a text, sorted: for comparing messages whose order does not
// matter, such as those of files visited in hash order.
std::vector<std::string> sorted_lines(const std::string& text);

// Expects the standard error a run printed: exactly, or with its lines in any
// order when the files were visited in an order the test cannot fix.
void expect_errors(const std::string& actual, const std::string& expected, bool any_order);

// Reads a whole file; an empty string when it cannot be read.
std::string read_file(const std::string& path);
