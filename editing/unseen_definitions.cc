#include "editing/unseen_definitions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editing/edited_file.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

// Words that may stand before a parenthesised expression followed by a
// letter or a brace, and are never function names.
const char* const keywords[] = {"if", "else", "do", "while", "for", "switch", "case", "return"};

bool is_keyword(const std::string& word) {
    for (const char* keyword : keywords)
        if (word == keyword) return true;
    return false;
}

// One branch of a conditional: the lines from its #if, #ifdef, #ifndef,
// #elif or #else through the directive that ends it. The compiler saw all of
// a group or none of it, so one record in it shows that it was compiled.
struct Group {
    int32_t first_line;
    int32_t last_line = INT32_MAX;  // for a group the text leaves open
};

// A ')' at file scope inside a group: perhaps the end of a definition head.
struct Candidate {
    const char* close;
    size_t group;  // index into the groups
};

// What a conditional directive does to the nesting of groups.
enum class Directive { none, opens, next_branch, closes };

// The conditional directive on the line that starts at line_start, read from
// the text (the clean copy has blanked it).
Directive directive_at(const SourceText& file, const char* line_start) {
    const char* p = file.text.data() + file.offset_of(line_start);
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '#' || file.clean_begin[p - file.text.data()] == '#') return Directive::none;
    p++;
    while (*p == ' ' || *p == '\t') p++;
    size_t length = 0;
    while (is_letter(p[length])) length++;
    std::string word(p, length);
    if (word == "if" || word == "ifdef" || word == "ifndef") return Directive::opens;
    if (word == "elif" || word == "else") return Directive::next_branch;
    if (word == "endif") return Directive::closes;
    return Directive::none;
}

// A conditional being read: braces in its branches are counted from the
// depth at its start, and after it from the depth its first branch left.
struct OpenConditional {
    size_t group;  // its current branch
    int depth_at_start;
    int depth_after_first = -1;  // -1 until the first branch ends
};

// The ')' at file scope inside groups, with the groups, found by one pass over
// the clean copy that counts braces.
struct GroupScan {
    EditedFile& file;
    std::vector<Group> groups;
    std::vector<Candidate> candidates;
    std::vector<OpenConditional> open;
    int depth = 0;

    void open_group(int32_t line) {
        groups.push_back({line});
        open.push_back({groups.size() - 1, depth});
    }

    void end_branch(int32_t line) {
        OpenConditional& conditional = open.back();
        groups[conditional.group].last_line = line;
        if (conditional.depth_after_first < 0) conditional.depth_after_first = depth;
    }

    void apply(Directive directive, int32_t line) {
        if (directive == Directive::opens) open_group(line);
        if (open.empty() || directive == Directive::none || directive == Directive::opens) return;
        end_branch(line);
        if (directive == Directive::closes) {
            depth = open.back().depth_after_first;
            open.pop_back();
            return;
        }
        depth = open.back().depth_at_start;
        groups.push_back({line});
        open.back().group = groups.size() - 1;
    }

    void run(const char* limit) {
        int32_t line = 1;
        bool line_start = true;
        for (const char* c = file.clean_begin; c < file.clean_end; c++) {
            if (line_start) apply(directive_at(file, c), line);
            line_start = *c == '\n';
            if (*c == '\n') line++;
            if (*c == '{') depth++;
            if (*c == '}' && depth > 0) depth--;
            if (*c == ')' && depth == 0 && !open.empty() && c < limit)
                candidates.push_back({c, open.back().group});
        }
    }
};

// True when [begin, end) holds an old-style parameter list: names and
// commas, at least one name.
bool is_identifier_list(const char* begin, const char* end) {
    bool any = false;
    for (const char* p = begin; p < end; p++) {
        if (is_ident_char(*p))
            any = true;
        else if (*p != ',' && !is_white_space(*p))
            return false;
    }
    return any;
}

// The examination of the candidates, in text order.
struct UnseenScan {
    EditedFile& file;
    const char* limit;
    const char* lower_bound;  // backward walks stay at or after it

    // Steps back from p, which must then not lie before lower_bound.
    const char* step_back(const char* p) const {
        file.expect_sane(p > lower_bound, lower_bound);
        return p - 1;
    }

    // The '(' that matches the ')' at close; gives up, naming the line of
    // named, when there is none.
    const char* match_open(const char* close, const char* named) const {
        const char* open = match_open_paren(close, file.clean_begin + 1);
        if (!open) file.give_up_confused(named);
        return open;
    }

    // Warns when the ')' at close ends a definition head.
    void examine(const char* close) {
        const char* q = close + 1;
        while (is_white_space(*q)) {
            q++;
            file.expect_sane(q < limit, limit);
        }
        // A head is followed by its body or by the declarations of the names
        // in its list; a declarator made through a macro ("(*f) OF((int))")
        // has no list of names.
        if (!is_letter(*q) && *q != '{') return;
        const char* p = match_open(close, close);
        if (*q != '{' && !is_identifier_list(p + 1, close)) return;
        for (;;) {
            do p = step_back(p);
            while (is_white_space(*p));
            if (*p != ')') break;
            p = match_open(p, close);
        }
        if (!is_ident_char(*p)) return;

        const char* first = p;
        for (;;) {
            const char* before = step_back(first);
            if (!is_ident_char(*before)) break;
            first = before;
        }
        lower_bound = first;
        std::string identifier(first, p + 1);
        if (is_keyword(identifier)) return;
        loud_warning_at(file.shown_name, file.line_number_at(first),
                        "`%s' excluded by preprocessing\n", identifier.c_str());
        note("function definition not converted\n");
    }
};

// True when one of the sorted record lines lies in group.
bool has_record(const std::vector<int32_t>& lines, const Group& group) {
    auto at = std::lower_bound(lines.begin(), lines.end(), group.first_line);
    return at != lines.end() && *at <= group.last_line;
}

}  // namespace

void scan_unseen_definitions(EditedFile& file) {
    // Too short to hold a head and a body.
    if (file.clean_end - file.clean_begin <= 3) return;
    GroupScan groups{file, {}, {}, {}};
    groups.run(file.clean_end - 3);
    if (groups.candidates.empty()) return;
    std::vector<int32_t> record_lines;
    if (file.records)
        for (const DeclRecord* r = file.records->decls; r; r = r->next_in_file)
            record_lines.push_back(r->line);
    std::sort(record_lines.begin(), record_lines.end());

    UnseenScan scan{file, file.clean_end - 3, file.clean_begin - 1};
    for (const Candidate& candidate : groups.candidates) {
        if (has_record(record_lines, groups.groups[candidate.group])) continue;
        recovery_point(file, [&] { scan.examine(candidate.close); });
    }
}
