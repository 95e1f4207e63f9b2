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
    bool quiet = false;
    int errors = 0;
};

Channel channel;

// Writes the line feeds that begin format, then prefix, then the rest of
// format with its arguments, in one write: a message keeps its place whole
// among those of other processes.
void put(const char* prefix, const char* format, va_list arguments) {
    clear_progress();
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
    fwrite(message.data(), 1, message.size(), stderr);
}

void put_program(const char* extra, const char* format, va_list arguments) {
    std::string prefix = std::string(channel.program) + ": " + extra;
    put(prefix.c_str(), format, arguments);
}

// The place in GNU form, "FILE:LINE: ", then tag ("warning: ", "error: "
// or "note: "): the form editors, CI annotations and grep -n read.
void put_place(const char* file, int line, const char* tag, const char* format,
               va_list arguments) {
    std::string prefix = std::string(file) + ":" + std::to_string(line) + ": " + tag;
    put(prefix.c_str(), format, arguments);
}

}  // namespace

void open_diagnostics(const char* program_name) {
    setvbuf(stderr, nullptr, _IONBF, 0);
    channel.program = program_name;
}

const char* program_name() { return channel.program; }

void set_quiet(bool quiet) { channel.quiet = quiet; }

bool is_quiet() { return channel.quiet; }

void note(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_program("", format, arguments);
    va_end(arguments);
}

void info(const char* format, ...) {
    if (channel.quiet) return;
    va_list arguments;
    va_start(arguments, format);
    put_program("", format, arguments);
    va_end(arguments);
}

void warning(const char* format, ...) {
    if (channel.quiet) return;
    va_list arguments;
    va_start(arguments, format);
    put_program("warning: ", format, arguments);
    va_end(arguments);
}

void warning_at(const char* file, int line, const char* format, ...) {
    if (channel.quiet) return;
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "warning: ", format, arguments);
    va_end(arguments);
}

void loud_warning_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "warning: ", format, arguments);
    va_end(arguments);
}

void info_at(const char* file, int line, const char* format, ...) {
    if (channel.quiet) return;
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "note: ", format, arguments);
    va_end(arguments);
}

void error(const char* format, ...) {
    channel.errors++;
    va_list arguments;
    va_start(arguments, format);
    put_program("", format, arguments);
    va_end(arguments);
}

void fatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_program("", format, arguments);
    va_end(arguments);
    exit(33);
}

void fatal_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, line, "error: ", format, arguments);
    va_end(arguments);
    exit(33);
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
