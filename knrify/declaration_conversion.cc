#include "knrify/declaration_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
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
#include "knrify/definition_conversion.h"

const char* last_of_line(const char* line_start) {
    // The byte at clean_end holds the newline appended to a file that lacks
    // a final one, so a last line ends there.
    const char* p = line_start;
    while (p < clean_end && *p != '\n') p++;
    return p - 1;
}

namespace {

// Walks back from from, over the positions after limit, for the identifier
// name followed by '('. Returns the identifier's first position, or null when
// the walk reaches limit without a match.
const char* find_name_with_list(const char* from, const char* name, const char* limit) {
    size_t length = strlen(name);
    const char* p = from;
    if (p <= limit) return nullptr;
    for (;;) {
        while (!is_ident_char(*p)) {
            if (p - 1 <= limit) return nullptr;
            p--;
        }
        const char* last = p;
        while (p > limit && is_ident_char(*p)) p--;
        // An identifier that runs into text already dealt with is longer than
        // what is left of it, so it is not name.
        bool whole = !is_ident_char(*p);
        if (whole && static_cast<size_t>(last - p) == length && memcmp(p + 1, name, length) == 0 &&
            *skip_blanks_after(last) == '(')
            return p + 1;
        if (p <= limit) return nullptr;
    }
}

// The ')' that closes the list opening at open.
const char* list_close(const char* open) {
    int depth = 1;
    const char* p = open;
    while (depth > 0) {
        p++;
        expect_sane(p < clean_end);
        if (*p == '(') {
            depth++;
        } else if (*p == ')') {
            depth--;
        }
    }
    return p;
}

// Words that may begin a parameter declaration whatever the compiler made of
// it, and that cannot begin an argument of a call.
const char* const declaration_keywords[] = {
    "register", "const",  "volatile", "restrict", "signed",  "unsigned", "short",
    "long",     "int",    "char",     "float",    "double",  "void",     "_Bool",
    "_Complex", "struct", "union",    "enum",     "_Atomic",
};

bool is_declaration_keyword(std::string_view word) {
    for (const char* keyword : declaration_keywords)
        if (word == keyword) return true;
    return false;
}

// The identifiers of [from, to), in order; numbers are left out.
std::vector<std::string_view> words_of(const char* from, const char* to) {
    std::vector<std::string_view> words;
    for (const char* p = from; p < to; p++) {
        if (!is_ident_char(*p)) continue;
        const char* end = p;
        while (end < to && is_ident_char(*end)) end++;
        if (!is_digit(*p)) words.emplace_back(p, end - p);
        p = end - 1;
    }
    return words;
}

// True when words holds word.
bool holds(const std::vector<std::string_view>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The identifiers of the parameter lists in the compiler's text of the
// declaration of name: those after "name (". Empty when the text holds no
// such list.
std::vector<std::string_view> prototype_words(const char* text, const char* name) {
    size_t length = strlen(name);
    for (const char* p = text; (p = strstr(p, name)) != nullptr; p++) {
        if ((p > text && is_ident_char(p[-1])) || is_ident_char(p[length])) continue;
        const char* open = p + length;
        while (is_white_space(*open)) open++;
        if (*open == '(') return words_of(open, open + strlen(open));
    }
    return {};
}

using List = std::pair<const char*, const char*>;  // its '(' and its ')'

// The elements of a list, split at the commas outside parentheses and
// brackets, without the blanks around them. A list of blanks has none.
std::vector<std::string_view> elements_of(const List& list) {
    std::vector<std::string_view> elements;
    const char* start = list.first + 1;
    int depth = 0;
    for (const char* p = start; p <= list.second; p++) {
        if (*p == '(' || *p == '[') depth++;
        if (*p == ')' || *p == ']') depth--;
        if (p < list.second && (depth > 0 || *p != ',')) continue;
        const char* end = p;
        while (start < end && is_white_space(*start)) start++;
        while (end > start && is_white_space(end[-1])) end--;
        if (!(p == list.second && elements.empty() && start == end))
            elements.emplace_back(start, end - start);
        start = p + 1;
    }
    return elements;
}

// True when lists can be the parameter lists of the compiler's declaration
// text: every element begins with a declaration keyword or a word of the
// text (a type name), and every word of the text's lists stands in the
// lists ("int" excepted: the compiler adds it to "unsigned", "long" and the
// like). A call found where the declaration was expected, because the
// listing names the wrong line or a macro made the declaration and a call
// follows on its line, fails both tests: its arguments are expressions,
// and the types the compiler wrote are not among them. A type made by a
// macro fails as well, and such a declaration is refused: it cannot be told
// from a call.
bool are_parameter_lists(const std::vector<List>& lists, const char* text, const char* name) {
    std::vector<std::string_view> declared = prototype_words(text, name);
    if (declared.empty()) return false;
    std::vector<std::string_view> written;
    for (const List& list : lists) {
        for (std::string_view element : elements_of(list)) {
            std::vector<std::string_view> words =
                words_of(element.data(), element.data() + element.size());
            if (words.empty() || words.front().data() != element.data()) return false;
            if (!is_declaration_keyword(words.front()) && !holds(declared, words.front()))
                return false;
            written.insert(written.end(), words.begin(), words.end());
        }
    }
    for (std::string_view word : declared)
        if (word != "int" && !holds(written, word)) return false;
    return true;
}

}  // namespace

const char* attribute_in_statement(const char* from, const char* to) {
    const char* start = from;
    while (start > clean_begin && start[-1] != ';' && start[-1] != '{' && start[-1] != '}')
        start--;
    const char* end = to;
    while (end < clean_end && *end != ';' && *end != '{') end++;
    static const char attribute[] = "__attribute";
    const size_t length = sizeof attribute - 1;
    for (const char* p = start; p + length <= end; p++)
        if ((p == clean_begin || !is_ident_char(p[-1])) && memcmp(p, attribute, length) == 0)
            return p;
    return nullptr;
}

void report_attribute(const DeclRecord* record, const char* position) {
    if (opt_quiet) return;
    const char* end = position;
    while (is_ident_char(*end)) end++;
    report("%s: %d: warning: `%s' may need the prototype\n",
           shorten_name(record->file->entry->key), line_number_at(position),
           std::string(position, end - position).c_str());
}

void unprototype_declaration(DeclRecord* record, const char* line_start) {
    // A variadic definition keeps its prototype, and an empty list does not
    // match one with an ellipsis: the file would no longer compile.
    if (has_ellipsis(record->text)) {
        if (!opt_quiet)
            report("%s: %d: warning: declaration of %s not converted\n",
                   shorten_name(record->file->entry->key), record->line, "stdarg");
        return;
    }
    const char* name = record->func->key;
    run_conversion("%s: declaration of function `%s' not converted\n", name, [&] {
        // The search stays on the record's line: text before it belongs to
        // other declarations and statements, which may call the function.
        const char* limit = std::max(clean_mark, line_start - 1);
        const char* found = find_name_with_list(last_of_line(line_start), name, limit);
        expect_sane(found != nullptr);
        // A second occurrence on the line (a block-scope declaration and a
        // call, say) leaves it open which one is the declaration.
        expect_sane(!find_name_with_list(found - 1, name, limit));
        std::vector<List> lists;
        const char* open = skip_blanks_after(found + strlen(name) - 1);
        for (;;) {
            const char* close = list_close(open);
            lists.emplace_back(open, close);
            // A function returning a pointer to a function: "(*f(...))(...)".
            const char* after = skip_blanks_after(close);
            if (*after != ')') break;
            open = skip_blanks_after(after);
            if (*open != '(') break;
        }
        expect_sane(are_parameter_lists(lists, record->text, name), found);
        if (const char* attribute = attribute_in_statement(found, lists.back().second)) {
            report_attribute(record, attribute);
            return false;
        }
        // The comments of a list stay where it was.
        for (const List& list : lists) replace_list_contents(list.first, list.second, "");
        return true;
    });
}
