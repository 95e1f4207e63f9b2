#include "support/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
// format with its arguments.
void put(const char* prefix, const char* format, va_list arguments) {
    clear_progress();
    size_t line_feeds = strspn(format, "\n");
    fprintf(stderr, "%.*s%s", static_cast<int>(line_feeds), format, prefix);
    vfprintf(stderr, format + line_feeds, arguments);
}

void put_program(const char* extra, const char* format, va_list arguments) {
    char prefix[256];
    snprintf(prefix, sizeof prefix, "%s: %s", channel.program, extra);
    put(prefix, format, arguments);
}

void put_place(const char* file, const char* separator, int line, const char* extra,
               const char* format, va_list arguments) {
    // A file name may be long; the prefix is built without a fixed limit.
    int length = snprintf(nullptr, 0, "%s:%s%d: %s", file, separator, line, extra);
    char* prefix = static_cast<char*>(malloc(length + 1));
    if (!prefix) return;
    snprintf(prefix, length + 1, "%s:%s%d: %s", file, separator, line, extra);
    put(prefix, format, arguments);
    free(prefix);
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
    put_place(file, " ", line, "warning: ", format, arguments);
    va_end(arguments);
}

void loud_warning_at(const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_place(file, " ", line, "warning: ", format, arguments);
    va_end(arguments);
}

void info_at(const char* file, int line, const char* format, ...) {
    if (channel.quiet) return;
    va_list arguments;
    va_start(arguments, format);
    put_place(file, " ", line, "", format, arguments);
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
    put_place(file, "", line, "", format, arguments);
    va_end(arguments);
    exit(33);
}

int error_count() { return channel.errors; }

int exit_status() { return channel.errors ? 33 : 0; }

const char* error_text(int error_number) {
    static char undocumented[48];
    // strerrordesc_np answers null for numbers the C library has no text for,
    // where strerror would invent one of its own.
    if (const char* text = strerrordesc_np(error_number)) return text;
    snprintf(undocumented, sizeof undocumented, "undocumented error #%d", error_number);
    return undocumented;
}
