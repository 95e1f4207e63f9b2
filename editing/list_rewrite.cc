#include "editing/list_rewrite.h"

#include <cstring>

#include "editing/edited_file.h"
#include "support/text.h"

const char* end_of_line(EditedFile& file, const char* position) {
    const char* p = position;
    while (*p != '\n') {
        p++;
        file.expect_sane(p <= file.clean_end);
    }
    return p;
}

const char* last_of_line(const SourceText& file, const char* line_start) {
    // The byte at clean_end holds the newline appended to a file that lacks
    // a final one, so a last line ends there.
    const char* p = line_start;
    while (p < file.clean_end && *p != '\n') p++;
    return p - 1;
}

const char* line_break_at(const SourceText& file, const char* newline) {
    return newline > file.clean_begin && file.text_at(newline - 1) == '\r' ? "\r\n" : "\n";
}

bool holds_only_code(const SourceText& file, const char* from, const char* to) {
    return memcmp(file.text.data() + file.offset_of(from), from, to - from) == 0;
}

bool starts_directive(const SourceText& file, const char* position) {
    if (file.text_at(position) != '#') return false;
    for (const char* p = position - 1; p >= file.clean_begin && file.text_at(p) != '\n'; p--)
        if (!is_white_space(file.text_at(p))) return false;
    return true;
}

std::string comments_of(EditedFile& file, const char* from, const char* to) {
    std::string kept;
    kept.reserve(to - from);
    for (const char* p = from; p < to; p++) {
        // The closing quote of a literal survives in the clean copy; its
        // opening quote does not, and keeping one without the other would
        // leave an unterminated literal.
        file.expect_sane(*p != '"' && *p != '\'', p);
        file.expect_sane(!starts_directive(file, p), p);
        char c = file.text_at(p);
        kept.push_back(c == *p && !is_white_space(c) ? ' ' : c);
    }
    return kept;
}

void replace_list_contents(EditedFile& file, const char* open, const char* close,
                           const std::string& formals) {
    std::string contents = formals;
    if (!holds_only_code(file, open + 1, close)) contents += comments_of(file, open + 1, close);
    file.replace(open + 1, close, contents);
}
