// What the fuzz harnesses share: a private working directory, whole-file
// reads and writes, invariant checks, and the fatal errors of the code under
// test turned into exceptions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Thrown where the code under test would end the process through fatal or
// fatal_at (the harnesses are linked with both wrapped, see fuzz_support.cc):
// a corrupted input that ends the run is an outcome, not a crash.
struct FatalExit {
    std::string message;
};

// Makes a fresh directory below $TMPDIR (or /tmp), makes it the working
// directory and returns its absolute name; it is removed when the process
// ends normally. Ends the process when it cannot make it.
std::string enter_scratch_directory();

// Writes text to name (replacing it); aborts when it cannot.
void write_file(const char* name, std::string_view text);

// The contents of name, or nothing when it does not exist or cannot be read.
std::optional<std::string> read_file(const char* name);

// The names of the working directory's entries, "." and ".." left out.
std::vector<std::string> directory_entries();

// Removes every entry of the working directory (the harnesses make files only).
void clear_directory();

// Aborts with the message when condition is false, so that libFuzzer keeps
// the input as a crash.
void check(bool condition, const char* what);
