#include "support/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/file_io.h"

namespace {

// The line's state: whether it is shown at all, and whether it stands on
// the terminal now.
struct ProgressLine {
    bool enabled = false;
    bool standing = false;
};

ProgressLine line;

// The terminal's width in columns, or 80 when it does not say.
size_t terminal_width() {
    struct winsize size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Writes text to standard error; a failed write only costs the line.
void put(const std::string& text) {
    if (write_fully(STDERR_FILENO, text.data(), text.size()) != 0) line.enabled = false;
}

}  // namespace

void open_progress(bool enabled) { line.enabled = enabled && isatty(STDERR_FILENO); }

bool progress_shown() { return line.enabled; }

void show_progress(const char* phase, int done, int total, const char* name) {
    if (!line.enabled) return;
    std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "] " + phase +
                       " " + name;
    // A line longer than the terminal would wrap, and the carriage return
    // would then rewrite only its last part.
    size_t width = terminal_width() - 1;
    if (text.size() > width) text.resize(width);
    // Carriage return, the text, then erase the rest of the old line.
    put("\r" + text + "\x1b[K");
    line.standing = true;
}

void clear_progress() {
    if (!line.standing) return;
    line.standing = false;
    put("\r\x1b[K");
}
