#include "support/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void open_diagnostics() { setvbuf(stderr, nullptr, _IONBF, 0); }

void report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
}

const char* error_text(int error_number) {
    static char undocumented[48];
    // strerrordesc_np answers null for numbers the C library has no text for,
    // where strerror would invent one of its own.
    if (const char* text = strerrordesc_np(error_number)) return text;
    snprintf(undocumented, sizeof undocumented, "undocumented error #%d", error_number);
    return undocumented;
}
