#include "ansify/parameter_lists/parameter_residue.h"

#include <algorithm>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/text.h"

bool declarations_end_cleanly(EditedFile& file, const DeclRecord* record, const char* close,
                              const char* body_open) {
    const char* from = close + 1;
    for (const char* p = from; p < body_open; p++) {
        if (!starts_directive(file, p)) continue;
        warning_at(file.shown_name, file.line_number_at(p),
                   "a preprocessing line stands among the parameter declarations of `%s'\n",
                   record->func->key);
        file.mark_refusal_reported();
        return false;
    }
    const char* last = body_open - 1;
    while (last >= from && is_white_space(*last)) last--;
    if (last < from || *last == ';') return true;
    // The '{' is then a structure's, declared in a parameter declaration.
    for (const char* tag : {"struct", "union", "enum"}) {
        if (!find_identifier(from, body_open, tag)) continue;
        warning_at(file.shown_name, file.line_number_at(last),
                   "a structure, union or enumeration is declared among the parameter "
                   "declarations of `%s'\n",
                   record->func->key);
        file.mark_refusal_reported();
        return false;
    }
    file.give_up_confused(last);
}

// The text of [from, to) with the code and the taken stretches blanked.
static std::string blanked(EditedFile& file, const char* from, const char* to,
                           const std::vector<Span>& taken) {
    std::string kept;
    kept.reserve(to - from);
    size_t next = 0;
    for (const char* p = from; p < to; p++) {
        while (next < taken.size() && taken[next].to <= p) next++;
        char c = file.text_at(p);
        bool moved = next < taken.size() && taken[next].from <= p;
        if (moved) {
            kept.push_back(c == '\n' || c == '\r' ? c : ' ');
            continue;
        }
        // A closing quote survives in the clean copy, its opening one does
        // not: keeping one without the other would break the literal.
        file.expect_sane(*p != '"' && *p != '\'', p);
        kept.push_back(c == *p && !is_white_space(c) ? ' ' : c);
    }
    return kept;
}

static bool blank_only(std::string_view text) {
    for (char c : text)
        if (!is_white_space(c)) return false;
    return true;
}

// The indentation of the text's line that starts at offset: its leading
// blanks and tabs.
static std::string indentation_at(const SourceText& file, size_t offset) {
    size_t end = offset;
    while (end < file.text.size() && (file.text[end] == ' ' || file.text[end] == '\t')) end++;
    return file.text.substr(offset, end - offset);
}

std::string parameter_residue(EditedFile& file, const char* close, const char* body_open,
                              const std::vector<Span>& moved) {
    std::vector<Span> sorted = moved;
    std::sort(sorted.begin(), sorted.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::string text = blanked(file, close + 1, body_open, sorted);
    size_t first_break = text.find('\n');
    if (first_break == std::string::npos) return blank_only(text) ? " " : text;
    std::string result;
    std::string head = text.substr(0, first_break);
    bool carriage = !head.empty() && head.back() == '\r';
    if (!blank_only(head)) result = carriage ? head.substr(0, head.size() - 1) : head;
    result += carriage ? "\r\n" : "\n";
    size_t last_break = text.rfind('\n');
    size_t base = file.offset_of(close + 1);
    for (size_t at = first_break + 1; at <= last_break;) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end + 1 - at);
        // A comment that stood behind a declaration keeps the line's
        // indentation, not the blanks of the code before it.
        if (!blank_only(line))
            result += indentation_at(file, base + at) + line.substr(line.find_first_not_of(" \t"));
        at = end + 1;
    }
    std::string tail = text.substr(last_break + 1);
    if (!blank_only(tail)) return result + tail;
    // The brace keeps the indentation of its line.
    return result + indentation_at(file, file.offset_of(body_open - tail.size()));
}
