#include "support/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "support/file_io.h"

namespace {

// The line's state: whether it is shown at all, and whether it stands on
// the terminal now.
struct ProgressLine {
    bool enabled = false;
    bool standing = false;
    // The files of the run by the names the line gives them, with whether
    // the line has named them yet.
    std::unordered_map<std::string, bool> named;
    size_t reached = 0;  // those it has named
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

void expect_progress(const char* name) {
    if (line.enabled) line.named.try_emplace(name, false);
}

void show_progress(const char* phase, const char* name) {
    if (!line.enabled) return;
    bool& reached = line.named[name];
    if (!reached) line.reached++;
    reached = true;
    std::string text = "[";
    text += std::to_string(line.reached);
    text += '/';
    text += std::to_string(line.named.size());
    text += "] ";
    text += phase;
    text += ' ';
    text += name;
    // A line longer than the terminal would wrap, and the carriage return
    // would then rewrite only its last part.
    size_t width = terminal_width() - 1;
    if (text.size() > width) text.resize(width);
    // Carriage return, the text, then erase the rest of the old line.
    std::string rewrite = "\r";
    rewrite += text;
    rewrite += "\x1b[K";
    put(rewrite);
    line.standing = true;
}

void clear_progress() {
    if (!line.standing) return;
    line.standing = false;
    put("\r\x1b[K");
}
