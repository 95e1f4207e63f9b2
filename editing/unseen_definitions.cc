#include "editing/unseen_definitions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "listing/name_table.h"
#include "support/paths.h"
#include "listing/records.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "support/text.h"

// Words that may stand before a parenthesised expression followed by a
// letter or a brace, and are never function names.
static const char* const keywords[] = {"if",     "else", "do",   "while",
                                       "for",    "switch", "case", "return"};

static bool is_keyword(const std::string& word) {
    for (const char* keyword : keywords)
        if (word == keyword) return true;
    return false;
}

namespace {

// One scan over the clean copy; the candidates are the ')' before limit.
struct UnseenScan {
    const SourceFile* file;
    std::vector<int32_t> definition_lines;  // sorted
    const char* limit;
    const char* lower_bound;  // backward walks stay at or after it

    // Steps back from p, which must then not lie before lower_bound.
    const char* step_back(const char* p) const {
        expect_sane(p > lower_bound, lower_bound);
        return p - 1;
    }

    // Looks at the ')' at *scan; may move *scan forward past blanks.
    void examine(const char** scan) {
        const char* close = *scan;
        const char* q = close + 1;
        while (is_white_space(*q)) {
            q++;
            expect_sane(q < limit, limit);
        }
        *scan = q - 1;
        // A head is followed by its body or by a parameter declaration.
        if (!is_letter(*q) && *q != '{') return;
        int line = line_number_at(q);

        // match_open_paren names the cursor's line when it gives up.
        cursor_line = line_number_at(close);
        const char* p = close;
        do {
            p = match_open_paren(p);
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
        report("%s: %d: warning: `%s' excluded by preprocessing\n",
               shorten_name(file->entry->key), line_number_at(first), identifier.c_str());
        report("%s: function definition not converted\n", program_name);
    }
};

}  // namespace

void scan_unseen_definitions(const SourceFile* file) {
    // Too short to hold a head and a body.
    if (clean_end - clean_begin <= 3) return;
    UnseenScan scan{file, {}, clean_end - 3, clean_begin - 1};
    for (const DeclRecord* r = file->decls; r; r = r->next_in_file)
        if (r->is_definition) scan.definition_lines.push_back(r->line);
    std::sort(scan.definition_lines.begin(), scan.definition_lines.end());

    int saved_line = cursor_line;
    const char* saved_pos = cursor_pos;
    for (const char* c = clean_begin; c < scan.limit; c++) {
        if (*c != ')') continue;
        recovery_point([&] { scan.examine(&c); });
    }
    cursor_line = saved_line;
    cursor_pos = saved_pos;
}
