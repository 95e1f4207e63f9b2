#include "knrify/definition_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/diagnostics.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "editing/output.h"
#include "support/paths.h"
#include "listing/records.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "support/text.h"
#include "knrify/declaration_conversion.h"

bool has_ellipsis(const char* text) {
    return strstr(text, "...") != nullptr;
}

// One step back from p, to a position that has not been dealt with yet.
static const char* step_back(const char* p) {
    expect_sane(p - 1 > clean_mark);
    return p - 1;
}

const char* locate_header_close(const char* line_start) {
    const char* p = last_of_line(line_start);
    expect_sane(p > clean_mark);
    while (*p != ')') p = step_back(p);
    const char* brace = skip_blanks_after(p);
    expect_sane(*brace == '{', brace);
    return p;
}

// True when text holds word as a whole identifier.
static bool holds_word(const char* text, std::string_view word) {
    std::string_view all(text);
    for (size_t at = all.find(word); at != std::string_view::npos; at = all.find(word, at + 1)) {
        bool starts = at == 0 || !is_ident_char(all[at - 1]);
        bool ends = at + word.size() == all.size() || !is_ident_char(all[at + word.size()]);
        if (starts && ends) return true;
    }
    return false;
}

// The identifiers of the function's own list, from open to close, numbers
// left out. The parameter lists of function pointers inside the list are
// left out too: an old-style definition has none.
static std::vector<std::string_view> own_list_words(const char* open, const char* close) {
    std::vector<std::string_view> words;
    const char* before = open;  // the last non-blank character seen
    for (const char* p = open + 1; p < close; p++) {
        if (*p == '(' && *before == ')') {
            // The list is balanced, so the inner one closes before close.
            for (int depth = 1; depth > 0;) {
                p++;
                if (*p == '(') depth++;
                if (*p == ')') depth--;
            }
        } else if (is_ident_char(*p) && !is_ident_char(p[-1])) {
            const char* end = p;
            while (is_ident_char(*end)) end++;
            if (!is_digit(*p)) words.emplace_back(p, end - p);
            p = end - 1;
        }
        if (!is_white_space(*p)) before = p;
    }
    return words;
}

// The first identifier of the function's own list, from open to close, that
// the compiler's declarations do not hold (a macro it expanded, a qualifier
// it dropped), or an empty view when they hold every one. A list that is
// just "void" has nothing to keep.
static std::string_view lost_word(const char* open, const char* close,
                                  const std::vector<std::string_view>& words,
                                  const char* declarations) {
    const char* first = skip_blanks_after(open);
    if (close - first >= 4 && memcmp(first, "void", 4) == 0 &&
        skip_blanks_after(first + 3) == close)
        return {};
    for (std::string_view word : words)
        if (!holds_word(declarations, word)) return word;
    return {};
}

static const char* const qualifiers[] = {"const", "volatile", "restrict"};

// A qualifier that the declarations hold more often than the list's words,
// or null. The compiler also writes the qualifiers that a typedef name
// brings ("const cint a" for "cint a"), and a qualifier given twice, directly
// or through a typedef, is an error in C89. (The driver has already undone
// the compiler's habit of writing each qualifier twice.)
static const char* added_qualifier(const std::vector<std::string_view>& words,
                                   const char* declarations) {
    for (const char* qualifier : qualifiers) {
        long written = std::count(words.begin(), words.end(), std::string_view(qualifier));
        long declared = 0;
        for (const char* p = declarations; *p;) {
            const char* end = p;
            while (is_ident_char(*end)) end++;
            if (end == p) {
                p++;
                continue;
            }
            if (std::string_view(p, end - p) == qualifier) declared++;
            p = end;
        }
        if (declared > written) return qualifier;
    }
    return nullptr;
}

int reduce_header_lists(const char* close, int lists_left, const DeclRecord* record) {
    const char* open = close;
    for (int depth = 1; depth > 0;) {
        open = step_back(open);
        if (*open == ')') {
            depth++;
        } else if (*open == '(') {
            depth--;
        }
    }
    lists_left--;

    const char* p = step_back(open);
    while (is_white_space(*p)) p = step_back(p);
    if (lists_left > 0) {
        // The list is preceded by "(*name(list))": the inner ')' closes the
        // list to the left.
        expect_sane(*p == ')', p);
        const char* inner = step_back(p);
        expect_sane(*inner == ')', inner);
        if (reduce_header_lists(inner, lists_left, record)) return 1;
    } else {
        expect_sane(is_ident_char(*p), p);
        const char* first = p;
        while (first - 1 > clean_mark && is_ident_char(first[-1])) first--;
        // Text already dealt with may end just before the identifier, but not
        // inside it.
        expect_sane(!is_ident_char(first[-1]), first);
        std::string_view found(first, p + 1 - first);
        const char* name = record->func->key;
        if (found != name) {
            report("%s: %d: warning: found `%s' but expected `%s'\n",
                   shorten_name(record->file->entry->key), line_number_at(first),
                   std::string(found).c_str(), name);
            return 1;
        }
        std::vector<std::string_view> words = own_list_words(open, close);
        std::string_view lost = lost_word(open, close, words, record->formal_decls);
        if (!lost.empty()) {
            if (!opt_quiet)
                report("%s: %d: warning: `%s' would be lost\n",
                       shorten_name(record->file->entry->key), line_number_at(lost.data()),
                       std::string(lost).c_str());
            return 1;
        }
        const char* added = added_qualifier(words, record->formal_decls);
        if (added) {
            if (!opt_quiet)
                report("%s: %d: warning: `%s' would be added\n",
                       shorten_name(record->file->entry->key), line_number_at(open), added);
            return 1;
        }
    }

    // The comments of the old list follow the names, or stay in the emptied
    // list, with their line breaks.
    replace_list_contents(open, close, lists_left == 0 ? record->formal_names : "");
    return 0;
}

// The compiler's parameter declarations, one per element: "int a; char *b;"
// gives "int a;" and "char *b;". False when the text is not a run of
// declarations each ended by ';' and separated by one space, or holds a
// structure body (whose own ';' would be taken for ends of declarations):
// such a text cannot be placed line by line without changing it.
static bool split_declarations(const char* text, std::vector<std::string_view>* declarations) {
    if (strchr(text, '{')) return false;
    const char* d = text;
    while (*d) {
        const char* end = strchr(d, ';');
        if (!end || (end[1] != ' ' && end[1] != '\0')) return false;
        declarations->emplace_back(d, end + 1 - d);
        d = end[1] ? end + 2 : end + 1;
    }
    return true;
}

void unprototype_definition(DeclRecord* record, const char* line_start) {
    const char* name = record->func->key;
    run_conversion("%s: definition of function `%s' not converted\n", name, [&] {
        const char* close = locate_header_close(line_start);
        if (has_ellipsis(record->text)) {
            if (!opt_quiet)
                report("%s: %d: warning: definition of %s not converted\n",
                       shorten_name(record->file->entry->key), line_number_at(close), "stdarg");
            emit_through(close);
            return true;
        }
        if (const char* attribute = attribute_in_statement(close, close)) {
            report_attribute(record, attribute);
            return false;
        }
        std::vector<std::string_view> declarations;
        if (!split_declarations(record->formal_decls, &declarations)) return false;
        if (reduce_header_lists(close, record->formals_count, record)) return false;
        emit_through(close);
        // The inserted lines end as the header's line does.
        const char* line_break = line_break_at(end_of_line(close));
        for (std::string_view declaration : declarations) {
            emit_text(line_break);
            emit_text(indent_string);
            emit_bytes(declaration.data(), declaration.size());
        }
        // A brace on the header's line goes to a line of its own, after the
        // declarations, with the blanks that stood before it.
        const char* p = close + 1;
        while (*p != '{' && *p != '\n') {
            p++;
            expect_sane(p < clean_end);
        }
        if (*p == '{') emit_text(line_break);
        return true;
    });
}
