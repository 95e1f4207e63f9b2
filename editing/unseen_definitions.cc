#include "editing/unseen_definitions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/edited_file.h"
#include "listing/records.h"
#include "support/diagnostics.h"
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

// One scan over the clean copy; the candidates are the ')' before limit.
struct UnseenScan {
    EditedFile& file;
    std::vector<int32_t> definition_lines;  // sorted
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
        int depth = 1;
        for (const char* q = close - 1; q > file.clean_begin; q--) {
            if (*q == ')') depth++;
            if (*q == '(' && --depth == 0) return q;
        }
        file.give_up_confused(named);
    }

    // Looks at the ')' at *scan; may move *scan forward past blanks.
    void examine(const char** scan) {
        const char* close = *scan;
        const char* q = close + 1;
        while (is_white_space(*q)) {
            q++;
            file.expect_sane(q < limit, limit);
        }
        *scan = q - 1;
        // A head is followed by its body or by a parameter declaration.
        if (!is_letter(*q) && *q != '{') return;
        int line = file.line_number_at(q);

        const char* p = close;
        do {
            p = match_open(p, close);
            do p = step_back(p);
            while (is_white_space(*p));
        } while (*p == ')');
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
        if (std::binary_search(definition_lines.begin(), definition_lines.end(), line)) return;
        loud_warning_at(file.shown_name, file.line_number_at(first),
                        "`%s' excluded by preprocessing\n", identifier.c_str());
        note("function definition not converted\n");
    }
};

}  // namespace

void scan_unseen_definitions(EditedFile& file) {
    // Too short to hold a head and a body.
    if (file.clean_end - file.clean_begin <= 3) return;
    UnseenScan scan{file, {}, file.clean_end - 3, file.clean_begin - 1};
    if (file.records)
        for (const DeclRecord* r = file.records->decls; r; r = r->next_in_file)
            if (r->is_definition) scan.definition_lines.push_back(r->line);
    std::sort(scan.definition_lines.begin(), scan.definition_lines.end());

    for (const char* c = file.clean_begin; c < scan.limit; c++) {
        if (*c != ')') continue;
        recovery_point(file, [&] { scan.examine(&c); });
    }
}
