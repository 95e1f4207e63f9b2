#include "knrify/declaration_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "knrify/parameter_texts.h"
#include "knrify/prototype_needs.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// The only position of [from, to) where name stands as a whole identifier
// followed by '(' (blanks allowed between them); null when it stands so
// nowhere, or more than once (a block-scope declaration and a call, say,
// which leaves it open which one is the declaration).
const char* find_name_with_list(EditedFile& file, const char* from, const char* to,
                                std::string_view name) {
    const char* found = nullptr;
    for (const char* p = from; (p = find_identifier(p, to, name)) != nullptr; p += name.size()) {
        if (*file.skip_blanks_after(p + name.size() - 1) != '(') continue;
        if (found) return nullptr;
        found = p;
    }
    return found;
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

// The elements of a list, split at the commas outside parentheses and
// brackets, without the blanks around them. A list of blanks has none.
std::vector<std::string_view> elements_of(const ParamList& list) {
    std::vector<std::string_view> elements;
    for_each_element(list.open + 1, list.close, Braces::plain, [&](const char* from, const char* to) {
        elements.emplace_back(from, to - from);
    });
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
bool are_parameter_lists(const std::vector<ParamList>& lists, const char* text, const char* name) {
    std::vector<std::string_view> declared = prototype_words(text, name);
    if (declared.empty()) return false;
    std::vector<std::string_view> written;
    for (const ParamList& list : lists) {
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

void unprototype_declaration(EditedFile& file, DeclRecord* record, const char* line_start) {
    // A variadic definition keeps its prototype, and an empty list does not
    // match one with an ellipsis: the file would no longer compile.
    if (has_ellipsis(record->text)) {
        warning_at(file.shown_name, record->line, "declaration of %s not converted\n", "stdarg");
        file.record_refusal(record->func->key, record->line);
        return;
    }
    const char* name = record->func->key;
    run_conversion(file, "declaration of function `%s' not converted\n", name, [&] {
        // The search stays on the record's line: text before it belongs to
        // other declarations and statements, which may call the function.
        const char* limit = std::max(file.last_edited(), line_start - 1);
        const char* found =
            find_name_with_list(file, limit + 1, last_of_line(file, line_start) + 1, name);
        if (!found)
            return refuse(
                file, line_start, "declaration", name,
                backquoted(name) + " followed by a list does not stand exactly once on its line");
        const char* open = file.skip_blanks_after(found + strlen(name) - 1);
        // A function returning a pointer to a function: "(*f(...))(...)".
        std::vector<ParamList> lists = lists_forward(open, file.clean_end);
        if (lists.empty())
            return refuse(file, open, "declaration", name, "its parameter list is not balanced");
        if (!are_parameter_lists(lists, record->text, name))
            return refuse(file, found, "declaration", name,
                          "what follows `" + std::string(name) +
                              "' there is not its parameter list as the compiler saw it "
                              "(a call, or a type made by a macro)");
        if (const char* attribute = attribute_in_statement(file, found, lists.back().close))
            return refuse(file, attribute, "declaration", name, attribute_cause(attribute));
        for (const ParamList& list : lists) {
            const char* where = list.open;
            if (const char* cause = unmovable_content(file, list, &where))
                return refuse(file, where, "declaration", name, cause);
        }
        // The comments of a list stay where it was.
        for (const ParamList& list : lists) replace_list_contents(file, list.open, list.close, "");
        return true;
    });
}
