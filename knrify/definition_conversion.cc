#include "knrify/definition_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "knrify/prototype_needs.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/text.h"

const char* locate_header_close(EditedFile& file, const char* line_start) {
    // Text already edited belongs to another declaration.
    const char* limit = file.last_edited();
    const char* p = last_of_line(file, line_start);
    file.expect_sane(p > limit);
    while (*p != ')') {
        file.expect_sane(p - 1 > limit);
        p--;
    }
    const char* brace = file.skip_blanks_after(p);
    file.expect_sane(*brace == '{', brace);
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
            p = match_close_paren(p, close);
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
    const char* first = skip_white_space(open + 1, close);
    if (close - first >= 4 && memcmp(first, "void", 4) == 0 &&
        skip_white_space(first + 4, close) == close)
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

// The last character before position that is not white space, looking back
// no further than limit; gives up when there is none.
static const char* nonblank_before(EditedFile& file, const char* position, const char* limit) {
    const char* p = position - 1;
    while (p >= limit && is_white_space(*p)) p--;
    file.expect_sane(p >= limit);
    return p;
}

// Gives up where a header's lists end short of the record's count: before
// the leftmost list found, whose '(' is at open, there is no "))" closing a
// pointer group.
[[noreturn]] static void give_up_before_list(EditedFile& file, const char* open,
                                             const char* limit) {
    const char* p = nonblank_before(file, open, limit);
    file.expect_sane(*p == ')', p);
    file.expect_sane(p - 1 >= limit);
    file.give_up_confused(p - 1);
}

// Checks the words of the function's own list, from open to close, against
// the compiler's declarations of its parameters; false after a warning when
// converting would lose one or add a qualifier.
static bool keeps_own_list_words(EditedFile& file, const char* open, const char* close,
                                 const char* declarations) {
    std::vector<std::string_view> words = own_list_words(open, close);
    std::string_view lost = lost_word(open, close, words, declarations);
    if (!lost.empty()) {
        warning_at(file.shown_name, file.line_number_at(lost.data()), "`%s' would be lost\n",
                   std::string(lost).c_str());
        return false;
    }
    if (const char* added = added_qualifier(words, declarations)) {
        warning_at(file.shown_name, file.line_number_at(open), "`%s' would be added\n", added);
        return false;
    }
    return true;
}

bool reduce_header_lists(EditedFile& file, const char* close, const DeclRecord* record) {
    // Text already edited belongs to another declaration.
    const char* limit = file.last_edited() + 1;
    std::vector<ParamList> lists = lists_backward(close, limit, record->formals_count);
    file.expect_sane(!lists.empty());
    const char* open = lists.back().open;
    if (static_cast<int>(lists.size()) < record->formals_count)
        give_up_before_list(file, open, limit);

    const char* p = nonblank_before(file, open, limit);
    file.expect_sane(is_ident_char(*p), p);
    // Text already edited may end just before the identifier, but not
    // inside it.
    std::string_view found = identifier_before(p + 1, limit - 1);
    file.expect_sane(!found.empty(), limit);
    const char* name = record->func->key;
    if (found != name) {
        loud_warning_at(file.shown_name, file.line_number_at(found.data()),
                        "found `%s' but expected `%s'\n", std::string(found).c_str(), name);
        return false;
    }
    if (!keeps_own_list_words(file, open, lists.back().close, record->formal_decls)) return false;

    // The comments of the old list follow the names, or stay in the emptied
    // list, with their line breaks. The lists go left to right.
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        replace_list_contents(file, list->open, list->close,
                              list->open == open ? record->formal_names : "");
    return true;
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

// The lines that go between the header and the body: one per declaration,
// each after a line break and indent, and a line break before a brace that
// stood on the header's line, so that it goes to a line of its own after
// them with the blanks that stood before it. The inserted lines end as the
// header's line does.
static std::string declaration_lines(EditedFile& file, const char* close,
                                     const std::vector<std::string_view>& declarations,
                                     const char* indent) {
    const char* line_break = line_break_at(file, end_of_line(file, close));
    std::string lines;
    for (std::string_view declaration : declarations) {
        lines += line_break;
        lines += indent;
        lines += declaration;
    }
    const char* p = close + 1;
    while (*p != '{' && *p != '\n') {
        p++;
        file.expect_sane(p < file.clean_end);
    }
    if (*p == '{') lines += line_break;
    return lines;
}

void unprototype_definition(EditedFile& file, DeclRecord* record, const char* line_start,
                            const char* indent) {
    const char* name = record->func->key;
    run_conversion(file, "definition of function `%s' not converted\n", name, [&] {
        const char* close = locate_header_close(file, line_start);
        if (has_ellipsis(record->text)) {
            warning_at(file.shown_name, file.line_number_at(close),
                       "definition of %s not converted\n", "stdarg");
            // The header counts as dealt with: later walks back stop after it.
            file.insert(close + 1, "");
            return true;
        }
        if (const char* attribute = attribute_in_statement(file, close, close)) {
            report_attribute(file, attribute);
            return false;
        }
        std::vector<std::string_view> declarations;
        if (!split_declarations(record->formal_decls, &declarations)) return false;
        if (!reduce_header_lists(file, close, record)) return false;
        file.insert(close + 1, declaration_lines(file, close, declarations, indent));
        return true;
    });
}
