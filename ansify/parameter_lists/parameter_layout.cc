#include "ansify/parameter_lists/parameter_layout.h"

#include <algorithm>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "support/text.h"

namespace {

// A stretch of the source that holds a parameter's name or declarator.
struct Owned {
    Span span;
    int parameter;
};

// Where a comment goes.
enum class Region { names, declarations };

// True when the clean copy holds c somewhere in [from, to).
bool holds(const char* from, const char* to, char c) { return std::find(from, to, c) != to; }

// The end of the comment that starts at p: its "*/", or the end of the
// line of a "//" comment.
const char* end_of_comment(EditedFile& file, const char* p, const char* to) {
    if (file.text_at(p + 1) == '/') {
        while (p < to && *p != '\n') p++;
        return p;
    }
    for (p += 2; p + 1 < to; p++)
        if (file.text_at(p) == '*' && file.text_at(p + 1) == '/') return p + 2;
    return to;
}

// The stretch a comment at [from, to) of region goes with: the index of
// spans, or -1 when it stays where it is. spans are in text order; region
// starts at start.
int owner_of(const std::vector<Owned>& spans, const char* start, const char* from,
             const char* to, Region region) {
    int before = -1;
    int after = -1;
    for (size_t i = 0; i < spans.size(); i++) {
        if (spans[i].span.to <= from) before = static_cast<int>(i);
        if (spans[i].span.from >= to && after < 0) after = static_cast<int>(i);
    }
    if (before >= 0) {
        const char* end = spans[before].span.to;
        if (!holds(end, from, '\n') && !holds(end, from, ',')) return before;
    }
    if (region == Region::names) return after >= 0 ? after : before;
    // A comment on the header's line is the header's.
    if (before < 0 && !holds(start, from, '\n')) return -1;
    return after;
}

// Adds the comments of [from, to), outside spans, to the parameters they
// go with.
void gather(EditedFile& file, const char* from, const char* to, std::vector<Owned> spans,
            Region region, ParameterComments& comments) {
    std::sort(spans.begin(), spans.end(),
              [](const Owned& a, const Owned& b) { return a.span.from < b.span.from; });
    size_t next = 0;
    for (const char* p = from; p < to;) {
        while (next < spans.size() && spans[next].span.to <= p) next++;
        if (next < spans.size() && spans[next].span.from <= p) {
            p = spans[next].span.to;
            continue;
        }
        // A literal or a preprocessing line here is not the parameters' to move.
        file.expect_sane(*p != '"' && *p != '\'' && !starts_directive(file, p), p);
        bool comment = *p == ' ' && file.text_at(p) == '/' &&
                       (file.text_at(p + 1) == '*' || file.text_at(p + 1) == '/');
        if (!comment) {
            p++;
            continue;
        }
        const char* end = end_of_comment(file, p, to);
        int owner = owner_of(spans, from, p, end, region);
        if (owner >= 0) {
            std::string& own = comments.of[spans[owner].parameter];
            if (!own.empty()) own += ' ';
            own += file.text.substr(file.offset_of(p), end - p);
            if (region == Region::declarations) comments.moved.push_back({p, end});
        }
        p = end;
    }
}

// The display column of position on its line, tabs stopping every eight.
int column_of(const SourceText& file, const char* position) {
    const char* start = position;
    while (start > file.clean_begin && start[-1] != '\n') start--;
    int column = 0;
    for (const char* p = start; p < position; p++)
        column = file.text_at(p) == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

// True when the lines around position are indented with tabs more often
// than with spaces alone: the file's own style, as near the definition.
bool indents_with_tabs(const SourceText& file, const char* position) {
    const char* p = position;
    while (p > file.clean_begin && p[-1] != '\n') p--;
    int tabs = 0;
    int spaces = 0;
    for (int lines = 0; lines < 100 && p < file.clean_end; lines++) {
        char first = file.text_at(p);
        tabs += first == '\t';
        spaces += first == ' ';
        while (p < file.clean_end && *p != '\n') p++;
        p++;
    }
    return tabs > spaces;
}

}  // namespace

ParameterComments gather_parameter_comments(EditedFile& file, const ParamList& names,
                                            const char* close, const char* body_open,
                                            const SourceParameters& parameters) {
    ParameterComments comments;
    comments.of.resize(parameters.parameters.size());
    std::vector<Owned> named;
    for (size_t i = 0; i < parameters.names.size(); i++)
        named.push_back({parameters.names[i], static_cast<int>(i)});
    gather(file, names.open + 1, names.close, named, Region::names, comments);
    std::vector<Owned> declared;
    for (size_t i = 0; i < parameters.taken.size(); i++)
        declared.push_back({parameters.taken[i], parameters.taken_by[i]});
    gather(file, close + 1, body_open, declared, Region::declarations, comments);
    return comments;
}

LaidOutList lay_out_parameters(EditedFile& file, const ParamList& names,
                               const SourceParameters& parameters,
                               const ParameterComments& comments, size_t shift) {
    LaidOutList laid_out;
    bool commented = false;
    for (const std::string& own : comments.of) commented = commented || !own.empty();
    if (!commented) {
        laid_out.inside = parameters.text;
        return laid_out;
    }
    int column = column_of(file, names.open + 1) + static_cast<int>(shift);
    std::string indent = indents_with_tabs(file, names.open)
                             ? std::string(column / 8, '\t') + std::string(column % 8, ' ')
                             : std::string(column, ' ');
    std::string line_break = line_break_at(file, end_of_line(file, names.open));
    size_t last = parameters.parameters.size() - 1;
    for (size_t i = 0; i < last; i++) {
        laid_out.inside += parameters.parameter(i);
        laid_out.inside += ",";
        if (!comments.of[i].empty()) laid_out.inside += " " + comments.of[i];
        laid_out.inside += line_break + indent;
    }
    laid_out.inside += parameters.parameter(last);
    if (!comments.of[last].empty()) laid_out.after_close = " " + comments.of[last];
    return laid_out;
}
