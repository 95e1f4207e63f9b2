// The diagnostic channel: every message of the programs goes to the
// unbuffered standard error stream through report().
#pragma once

// Makes the standard error stream unbuffered, so each message arrives whole and
// keeps its place among the messages of the compiler driver.
void open_diagnostics();

// Writes the printf-style message to standard error; adds nothing to it.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's message for an error number, or "undocumented error #N" in a
// static buffer that the next such call overwrites.
const char* error_text(int error_number);
