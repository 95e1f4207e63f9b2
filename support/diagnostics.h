// The diagnostic channel: every message of the programs goes to the
// unbuffered standard error stream through one of the functions here. Each
// puts its prefix (the program name, or a file name and line) in front of
// the message, after any line feeds the message begins with, and knows
// whether -q hides it. Every error is counted, so that the exit status
// cannot miss one.
#pragma once

// Makes standard error unbuffered, so each message arrives whole and keeps
// its place among the messages of the compiler driver, and names the
// program that every message begins with.
void open_diagnostics(const char* program_name);

// The name given to open_diagnostics.
const char* program_name();

// Hides the messages that -q hides from now on.
void set_quiet(bool quiet);
bool is_quiet();

// "PROGRAM: TEXT", shown even under -q: what the run does, and what it
// refused to do.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "PROGRAM: TEXT", hidden by -q.
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "PROGRAM: warning: TEXT", hidden by -q.
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "FILE:LINE: warning: TEXT", hidden by -q: places are written as GNU
// tools write them. The file is named as given (shorten_name gives the
// usual form).
void warning_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// As warning_at, but shown even under -q.
void loud_warning_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// "FILE:LINE: note: TEXT", hidden by -q.
void info_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// "PROGRAM: TEXT", always shown, and counted: any error makes the exit
// status 33.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "PROGRAM: TEXT", then the process ends with status 33.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "FILE:LINE: error: TEXT", then the process ends with status 33.
[[noreturn]] void fatal_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The number of errors reported so far.
int error_count();

// The exit status the errors so far call for: 33 after any, else 0.
int exit_status();

// The system's message for an error number, or "undocumented error #N" in a
// static buffer that the next such call overwrites.
const char* error_text(int error_number);
