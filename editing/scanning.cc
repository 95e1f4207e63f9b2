#include "editing/scanning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/diagnostics.h"
#include "support/paths.h"
#include "run/settings.h"
#include "support/text.h"

const char* current_path = "";
const char* clean_begin = nullptr;
const char* clean_end = nullptr;
int cursor_line = 0;
const char* cursor_pos = nullptr;
int recovery_depth = 0;

// The last question line_number_at answered: there are counted_newlines
// newlines in [clean_begin, counted_up_to).
static const char* counted_up_to = nullptr;
static long counted_newlines = 0;

void set_clean_copy(const char* begin, const char* end) {
    clean_begin = begin;
    clean_end = end;
    counted_up_to = begin;
    counted_newlines = 0;
    cursor_line = 1;
    cursor_pos = begin;
}

int line_number_at(const char* position) {
    if (position < clean_begin) return 1;
    const char* through = std::min(position + 1, clean_end);
    if (through >= counted_up_to) {
        counted_newlines += std::count(counted_up_to, through, '\n');
    } else {
        counted_newlines -= std::count(through, counted_up_to, '\n');
    }
    counted_up_to = through;
    return static_cast<int>(counted_newlines + 1);
}

void give_up_confused(const char* position) {
    // With nothing to catch the give-up there is no conversion to abandon:
    // the caller broke the protocol.
    if (recovery_depth == 0) abort();
    if (!opt_quiet) {
        int line = position ? line_number_at(position) : cursor_line;
        report("%s: %d: warning: source too confusing\n", shorten_name(current_path), line);
    }
    throw SourceConfusion();
}

const char* advance_to_line(int line) {
    if (line < cursor_line) abort();
    while (cursor_line < line) {
        expect_sane(cursor_pos < clean_end);
        const void* newline = memchr(cursor_pos, '\n', clean_end - cursor_pos);
        expect_sane(newline != nullptr);
        cursor_pos = static_cast<const char*>(newline) + 1;
        cursor_line++;
    }
    // Every line of the text holds at least its newline or, the last line
    // without one, a character: a line starting at clean_end is not in it.
    expect_sane(cursor_pos < clean_end);
    return cursor_pos;
}

const char* skip_blanks_after(const char* position) {
    const char* p = position + 1;
    while (is_white_space(*p)) {
        p++;
        expect_sane(p < clean_end);
    }
    return p;
}

const char* match_open_paren(const char* position) {
    int depth = 1;
    const char* q = position - 1;
    for (;;) {
        if (*q == '(') {
            depth--;
        } else if (*q == ')') {
            depth++;
        }
        // The step back is checked even after the match: a '(' at
        // clean_begin has nothing before it and is taken for confusion.
        expect_sane(q > clean_begin);
        q--;
        if (depth == 0) return q + 1;
    }
}
