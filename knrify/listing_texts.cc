#include "knrify/listing_texts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "listing/records.h"
#include "support/text.h"

namespace {

// True when text holds word as a whole identifier.
bool holds_word(const char* text, std::string_view word) {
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
std::vector<std::string_view> own_list_words(const char* open, const char* close) {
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
std::string_view lost_word(const char* open, const char* close,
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

const char* const qualifiers[] = {"const", "volatile", "restrict"};

// A qualifier that the declarations hold more often than the list's words,
// or null. The compiler also writes the qualifiers that a typedef name
// brings ("const cint a" for "cint a"), and a qualifier given twice, directly
// or through a typedef, is an error in C89. (The driver has already undone
// the compiler's habit of writing each qualifier twice.)
const char* added_qualifier(const std::vector<std::string_view>& words,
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

// The compiler's parameter declarations, one per element: "int a; char *b;"
// gives "int a;" and "char *b;". False when the text is not a run of
// declarations each ended by ';' and separated by one space, or holds a
// structure body (whose own ';' would be taken for ends of declarations):
// such a text cannot be placed line by line without changing it.
bool split_declarations(const char* text, std::vector<std::string_view>* declarations) {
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

}  // namespace

bool listing_texts(const ParamList& own, const DeclRecord* record,
                   std::vector<std::string>* declarations, ParameterTextsRefusal* refusal) {
    std::vector<std::string_view> words = own_list_words(own.open, own.close);
    std::string_view lost = lost_word(own.open, own.close, words, record->formal_decls);
    if (!lost.empty()) {
        *refusal = {backquoted(lost) + " would be lost", lost.data()};
        return false;
    }
    if (const char* added = added_qualifier(words, record->formal_decls)) {
        *refusal = {backquoted(added) + " would be added", own.open};
        return false;
    }
    std::vector<std::string_view> split;
    if (!split_declarations(record->formal_decls, &split)) {
        *refusal = {"the compiler's declarations of its parameters cannot stand one per line",
                    own.open};
        return false;
    }
    declarations->assign(split.begin(), split.end());
    return true;
}
