#include "support/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/file_io.h"
#include "support/progress.h"

namespace {

// The channel's state: set once at start-up, the count excepted.
struct Channel {
    const char* program = "";
    bool quiet = false;         // set_quiet: silenced for now
    bool quiet_option = false;  // -q
    int errors = 0;
};

Channel channel;

// The holds of start_holding, the latest last.
std::vector<HeldMessages>& holds() {
    static std::vector<HeldMessages> stack;
    return stack;
}

// Sends a whole message to the latest hold, or writes it to standard error
// in one write (so that it keeps its place whole among those of other
// processes) unless quiet_hides and -q is given. A message of silenced work
// is dropped at once.
void deliver(std::string message, bool quiet_hides) {
    if (quiet_hides && channel.quiet) return;
    if (!holds().empty()) {
        holds().back().push_back({std::move(message), quiet_hides});
        return;
    }
    if (quiet_hides && channel.quiet_option) return;
    clear_progress();
    fwrite(message.data(), 1, message.size(), stderr);
}

// True when a message -q hides would be dropped at once.
bool dropped_at_once(bool quiet_hides) {
    return quiet_hides && (channel.quiet || (channel.quiet_option && holds().empty()));
}

// Writes every held message out, the oldest hold first, and ends the holds:
// the process is about to end.
void put_out_every_hold() {
    std::vector<HeldMessages> stack = std::move(holds());
    holds().clear();
    for (const HeldMessages& messages : stack) put_held(messages);
}

// Delivers the line feeds that begin format, then prefix, then the rest of
// format with its arguments, as one message.
void put(const char* prefix, bool quiet_hides, const char* format, va_list arguments) {
    if (dropped_at_once(quiet_hides)) return;
    size_t line_feeds = strspn(format, "\n");
    std::string message(format, line_feeds);
    message += prefix;
    va_list copy;
    va_copy(copy, arguments);
    char buffer[1024];
    int length = vsnprintf(buffer, sizeof buffer, format + line_feeds, copy);
    va_end(copy);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        message.append(buffer, length);
    } else {
        size_t start = message.size();
        message.resize(start + length + 1);
        vsnprintf(message.data() + start, length + 1, format + line_feeds, arguments);
        message.resize(start + length);
    }
    deliver(std::move(message), quiet_hides);
}

void put_program(const char* extra, bool quiet_hides, const char* format, va_list arguments) {
    std::string prefix = channel.program;
    prefix += ": ";
    prefix += extra;
    put(prefix.c_str(), quiet_hides, format, arguments);
}

// The place in GNU form, "FILE:LINE: ", then tag ("warning: ", "error: "
// or "note: "): the form editors, CI annotations and grep -n read.
void put_place(const char* file, int line, const char* tag, bool quiet_hides, const char* format,
               va_list arguments) {
    std::string prefix = file;
    prefix += ':';
    prefix += std::to_string(line);
    prefix += ": ";
    prefix += tag;
    put(prefix.c_str(), quiet_hides, format, arguments);
}

}  // namespace

void open_diagnostics(const char* program_name) {
    setvbuf(stderr, nullptr, _IONBF, 0);
    channel.program = program_name;
}

const char* program_name() { return channel.program; }

void set_quiet_option(bool quiet) { channel.quiet_option = quiet; }

void set_quiet(bool quiet) { channel.quiet = quiet; }

bool is_quiet() { return channel.quiet; }

void note(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_program("", false, format, arguments);
    va_end(arguments);
}

void info(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_program("", true, format, arguments);
    va_end(arguments);
}

void warning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_program("warning: ", true, format, arguments);
    va_end(arguments);
}

void warning_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "warning: ", true, format, arguments);
    va_end(arguments);
}

void loud_warning_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "warning: ", false, format, arguments);
    va_end(arguments);
}

void info_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "note: ", true, format, arguments);
    va_end(arguments);
}

void error(const char* format, ...) {
    channel.errors++;
    va_list arguments;
    va_start(arguments, format);
    put_program("", false, format, arguments);
    va_end(arguments);
}

void fatal(const char* format, ...) {
    put_out_every_hold();
    va_list arguments;
    va_start(arguments, format);
    put_program("", false, format, arguments);
    va_end(arguments);
    exit(33);
}

void fatal_at(const char* file, int line, const char* format, ...) {
    put_out_every_hold();
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "error: ", false, format, arguments);
    va_end(arguments);
    exit(33);
}

void start_holding() { holds().emplace_back(); }

HeldMessages end_holding() {
    HeldMessages messages = std::move(holds().back());
    holds().pop_back();
    return messages;
}

bool holds_unhidden(const HeldMessages& messages) {
    for (const HeldMessage& message : messages)
        if (!message.quiet_hides) return true;
    return false;
}

void put_held(const HeldMessages& messages, bool kept) {
    for (const HeldMessage& message : messages) deliver(message.text, message.quiet_hides && !kept);
}

int error_count() { return channel.errors; }

int exit_status() { return channel.errors ? 33 : 0; }

const char* error_text(int error_number) {
    static char undocumented[48];
    if (error_number == not_regular_file) return "not a regular file";
    // strerrordesc_np answers null for numbers the C library has no text for,
    // where strerror would invent one of its own.
    if (const char* text = strerrordesc_np(error_number)) return text;
    snprintf(undocumented, sizeof undocumented, "undocumented error #%d", error_number);
    return undocumented;
}
