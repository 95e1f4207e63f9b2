#include "editing/list_rewrite.h"

#include <cstring>
#include <string>

#include "editing/output.h"
#include "editing/scanning.h"
#include "support/text.h"

const char* end_of_line(const char* position) {
    const char* p = position;
    while (*p != '\n') {
        p++;
        expect_sane(p <= clean_end);
    }
    return p;
}

// The text byte of a clean-copy position.
static char text_at(const char* position) { return orig_begin[position - clean_begin]; }

const char* line_break_at(const char* newline) {
    return newline > clean_begin && text_at(newline - 1) == '\r' ? "\r\n" : "\n";
}

bool holds_only_code(const char* from, const char* to) {
    return memcmp(orig_begin + (from - clean_begin), from, to - from) == 0;
}

bool starts_directive(const char* position) {
    if (text_at(position) != '#') return false;
    for (const char* p = position - 1; p >= clean_begin && text_at(p) != '\n'; p--)
        if (!is_white_space(text_at(p))) return false;
    return true;
}

void emit_comments_of(const char* from, const char* to) {
    std::string kept;
    kept.reserve(to - from);
    for (const char* p = from; p < to; p++) {
        // The closing quote of a literal survives in the clean copy; its
        // opening quote does not, and keeping one without the other would
        // leave an unterminated literal.
        expect_sane(*p != '"' && *p != '\'', p);
        expect_sane(!starts_directive(p), p);
        char c = text_at(p);
        kept.push_back(c == *p && !is_white_space(c) ? ' ' : c);
    }
    emit_bytes(kept.data(), kept.size());
}

void replace_list_contents(const char* open, const char* close, const char* formals) {
    emit_through(open);
    emit_text(formals);
    if (!holds_only_code(open + 1, close)) emit_comments_of(open + 1, close);
    clean_mark = close - 1;
}
