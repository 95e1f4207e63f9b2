#include "ansify/insertions/insertion_places.h"

#include <string_view>
#include <vector>

#include "editing/edited_file.h"
#include "support/text.h"

namespace {

// What a line of a stretch the compiler sees as blank holds, by how it
// begins.
enum class LineKind {
    blank,
    comment,       // starts with a comment
    in_comment,    // continues a comment or a directive from the line above
    directive,     // a preprocessing line
    other,         // code, or the stretch's partial first line
};

struct BlankLine {
    size_t begin;                // offset of its first byte
    LineKind kind;
    std::string_view directive;  // a directive's name: "include", "if", "endif"...
};

// Scans the line of text from at (not past end) for the comments that open
// or close on it, updating in_comment; returns the offset after the line's
// newline. A backslash before the newline continues a directive.
size_t scan_line(std::string_view text, size_t at, size_t end, bool& in_comment,
                 bool& backslash) {
    backslash = false;
    while (at < end && text[at] != '\n') {
        if (in_comment) {
            if (text.compare(at, 2, "*/") == 0) {
                in_comment = false;
                at++;
            }
        } else if (text.compare(at, 2, "/*") == 0) {
            in_comment = true;
            at++;
        } else if (text.compare(at, 2, "//") == 0) {
            while (at < end && text[at] != '\n') at++;
            break;
        } else if (text[at] == '\\' && at + 1 < end && text[at + 1] == '\n') {
            backslash = true;
        }
        at++;
    }
    return at + 1;
}

// The lines that begin in [from, to) of text; from starts a line unless
// the first line comes out as other.
std::vector<BlankLine> blank_lines(std::string_view text, size_t from, size_t to) {
    std::vector<BlankLine> lines;
    bool in_comment = false, in_directive = false;
    for (size_t at = from; at < to;) {
        BlankLine line{at, LineKind::other, {}};
        size_t p = at;
        while (p < to && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r')) p++;
        bool starts_line = at == 0 || text[at - 1] == '\n';
        if (in_comment || in_directive) {
            line.kind = LineKind::in_comment;
        } else if (!starts_line) {
            line.kind = LineKind::other;
        } else if (p >= to || text[p] == '\n') {
            line.kind = LineKind::blank;
        } else if (text[p] == '#') {
            line.kind = LineKind::directive;
            size_t word = p + 1;
            while (word < to && (text[word] == ' ' || text[word] == '\t')) word++;
            size_t word_end = word;
            while (word_end < to && is_ident_char(text[word_end])) word_end++;
            line.directive = text.substr(word, word_end - word);
        } else if (text.compare(p, 2, "/*") == 0 || text.compare(p, 2, "//") == 0) {
            line.kind = LineKind::comment;
        }
        bool directive = line.kind == LineKind::directive || in_directive;
        bool backslash;
        at = scan_line(text, at, to, in_comment, backslash);
        in_directive = directive && backslash;
        lines.push_back(line);
    }
    return lines;
}

std::string_view text_of(const SourceText& file) {
    return std::string_view(file.text.data(), file.clean_end - file.clean_begin);
}

// The offset of the start of the line that holds offset.
size_t line_start_of(std::string_view text, size_t offset) {
    size_t newline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// True when only blanks stand between the start of position's line and it.
bool begins_line(const SourceText& file, const char* position) {
    std::string_view text = text_of(file);
    for (size_t at = file.offset_of(position); at > 0; at--) {
        char c = text[at - 1];
        if (c == '\n') return true;
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

}  // namespace

const char* header_place(const SourceText& file, const char* first, bool* after_include) {
    std::string_view text = text_of(file);
    std::vector<BlankLine> lines = blank_lines(text, 0, file.offset_of(first));
    *after_include = false;
    int depth = 0;
    bool include_inside = false;
    size_t place = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const BlankLine& line = lines[i];
        if (line.kind != LineKind::directive) continue;
        // The start of the line after this one, which may be first's.
        size_t next = i + 1 < lines.size() ? lines[i + 1].begin : file.offset_of(first);
        if (line.directive.starts_with("if")) depth++;
        if (line.directive == "endif" && depth > 0 && --depth == 0 && include_inside) {
            place = next;
            *after_include = true;
            include_inside = false;
        }
        if (line.directive == "include" && depth > 0) include_inside = true;
        if (line.directive == "include" && depth == 0) {
            place = next;
            *after_include = true;
        }
    }
    if (*after_include) return file.clean_begin + place;
    for (const BlankLine& line : lines)
        if (line.kind == LineKind::directive || line.kind == LineKind::other)
            return file.clean_begin + line.begin;
    return begins_line(file, first) ? file.clean_begin + line_start_of(text, file.offset_of(first))
                                    : first;
}

const char* block_place(const SourceText& file, const char* start, const char* first) {
    if (!begins_line(file, first)) return first;
    std::string_view text = text_of(file);
    size_t line_start = line_start_of(text, file.offset_of(first));
    size_t from = file.offset_of(start);
    if (line_start < from) return first;
    std::vector<BlankLine> lines = blank_lines(text, from, line_start);
    size_t block = lines.size();
    while (block > 0 && (lines[block - 1].kind == LineKind::comment ||
                         lines[block - 1].kind == LineKind::in_comment))
        block--;
    // A comment continued from a line above the stretch is not the block's.
    while (block < lines.size() && lines[block].kind != LineKind::comment) block++;
    return file.clean_begin + (block < lines.size() ? lines[block].begin : line_start);
}

bool follows_blank_line(const SourceText& file, const char* place) {
    std::string_view text = text_of(file);
    size_t at = file.offset_of(place);
    if (at == 0) return true;
    if (text[at - 1] != '\n') return false;
    size_t above = at - 1;
    while (above > 0 && text[above - 1] != '\n') {
        char c = text[above - 1];
        if (c != ' ' && c != '\t' && c != '\r') return false;
        above--;
    }
    return true;
}
