// The diagnostic channel: every message of the programs goes to the
// unbuffered standard error stream through one of the functions here. Each
// puts its prefix (the program name, or a file name and line) in front of
// the message, after any line feeds the message begins with, and knows
// whether -q hides it. Every error is counted, so that the exit status
// cannot miss one.
#pragma once

#include <string>
#include <vector>

// Makes standard error unbuffered, so each message arrives whole and keeps
// its place among the messages of the compiler driver, and names the
// program that every message begins with.
void open_diagnostics(const char* program_name);

// The name given to open_diagnostics.
const char* program_name();

// -q: hides the messages it hides from now on, but for those of a message
// group that refused (see as_message_group).
void set_quiet_option(bool quiet);

// Hides, while set, every message that -q hides, held or not: for work that
// only tries something to learn its outcome, whose messages are of no use.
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

// A message held back instead of written, with whether -q hides it.
struct HeldMessage {
    std::string text;
    bool quiet_hides = false;
};
using HeldMessages = std::vector<HeldMessage>;

// Holds every message back from now until the matching end_holding: it
// goes to a new list (the latest of nested holds) instead of to standard
// error. Counting errors and ending the process are not held back: a fatal
// message puts out every held one before its own.
void start_holding();

// Ends the latest hold and returns its messages, in order.
HeldMessages end_holding();

// Puts held messages out as if printed now: to the latest hold there is,
// or to standard error, where -q drops those it hides; with kept, -q drops
// none of them.
void put_held(const HeldMessages& messages, bool kept = false);

// True when messages hold one that -q does not hide (a refusal's line, an
// error).
bool holds_unhidden(const HeldMessages& messages);

// Runs work, which returns true when it refused something, as one group of
// messages: they are held back until it ends, then put out together. Under
// -q a group that refused, or holds a message -q does not hide, keeps all
// of its messages, so that a refusal keeps its place and its reason; a
// group with nothing but what succeeded says nothing.
template <typename Work>
void as_message_group(Work&& work) {
    start_holding();
    bool refused = false;
    struct End {
        bool& refused;
        ~End() {
            HeldMessages messages = end_holding();
            put_held(messages, refused || holds_unhidden(messages));
        }
    } end{refused};
    refused = work();
}

// The number of errors reported so far.
int error_count();

// The exit status the errors so far call for: 33 after any, else 0.
int exit_status();

// The system's message for an error number, or "undocumented error #N" in a
// static buffer that the next such call overwrites.
const char* error_text(int error_number);
