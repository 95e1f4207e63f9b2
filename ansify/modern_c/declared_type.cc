/*
 * Walks back from a function's name to the start of its declaration statement, collects the
 * specifier words before the first declarator, and decides whether any of them names a type.
 * read_declared_type also finds the statement's ';'. declared_functions accepts the statement only
 * when every declarator is a name with a parameter list. write_return_type then inserts a missing
 * type or replaces a sole int, skipping a place where an edit already begins.
 */
#include "ansify/modern_c/declared_type.h"

#include "ansify/modern_c/deferred_edits.h"
#include "editing/edited_file.h"
#include "support/c_declaration.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

// True when the identifier that ends at word_end is a declarator's name
// rather than a type's: what follows it is neither a further word, a '*',
// nor a parenthesised pointer "(*".
bool ends_in_declarator(const char* word_end, const char* end) {
    // For "FILE *f", the '*' after FILE makes FILE a type word. For "int (*f)", the "(*" does the
    // same for int. In "f(void)", the '(' is followed by 'v', so f ends in a declarator.
    const char* next = skip_white_space(word_end, end);
    if (next == end || is_ident_char(*next) || *next == '*') return false;
    if (*next != '(') return true;
    const char* inner = skip_white_space(next + 1, end);
    return inner == end || *inner != '*';
}

}  // namespace

DeclaredType read_declared_type(const char* begin, const char* end, const char* name,
                                const std::unordered_set<std::string>& typeless) {
    DeclaredType type;
    const char* p = name - 1;
    int depth = 0;  // of parentheses, counted from the name backwards
    // Parentheses are skipped as a whole, so a comma inside a parameter list does not clear first.
    // In "extern onintr(), oops();", the comma between the declarators does clear it.
    for (; p >= begin; p--) {
        if (*p == ')') depth++;
        if (*p == '(') depth--;
        if (depth > 0) continue;
        if (*p == ';' || *p == '{' || *p == '}') break;
        if (*p == ',') type.first = false;
    }
    // When the walk runs past begin, the statement starts at begin and no '}' is assumed.
    type.after_brace = p >= begin && *p == '}';
    type.statement = skip_white_space(p + 1, end);
    const char* word = type.statement;
    std::vector<std::string_view> words;
    // The loop stops at the name, a digit, or a non-identifier character, so the declarator can
    // start at "*f" or "(*f)".
    while (word < end && is_ident_char(*word) && !is_digit(*word) && word != name) {
        const char* word_end = word;
        while (word_end < end && is_ident_char(*word_end)) word_end++;
        if (ends_in_declarator(word_end, end)) break;
        words.emplace_back(word, word_end - word);
        word = skip_white_space(word_end, end);
    }
    type.declarator = word;
    std::vector<std::string_view> types;
    for (std::string_view w : words)
        if (!is_typeless_specifier(w) && !typeless.count(std::string(w))) types.push_back(w);
    type.has_type = !types.empty();
    // An int that stands beside another type word, as in "unsigned int", gives no int_word and so
    // is never replaced.
    if (types.size() == 1 && types[0] == "int") type.int_word = types[0];
    depth = 0;
    for (const char* q = name; q < end; q++) {
        if (*q == '(') depth++;
        if (*q == ')') depth--;
        // An unbalanced ')' ends the search without a ';'. This happens for the f of "(*f)()", so
        // end stays null.
        if (depth < 0 || *q == '{' || *q == '}') break;
        if (depth == 0 && *q == ';') {
            type.end = q;
            break;
        }
    }
    return type;
}

std::vector<std::string_view> declared_functions(const DeclaredType& type) {
    std::vector<std::string_view> names;
    if (!type.end) return {};
    const char* p = type.declarator;
    for (;;) {
        p = skip_white_space(p, type.end);
        const char* name = p;
        while (p < type.end && is_ident_char(*p)) p++;
        // "*f()" and "x, f()" fail here or at the next check, because a declarator that is not a
        // bare name followed by '(' makes the list empty.
        if (p == name || is_digit(*name)) return {};
        names.emplace_back(name, p - name);
        const char* open = skip_white_space(p, type.end);
        if (open == type.end || *open != '(') return {};
        const char* close = match_close_paren(open, type.end);
        if (!close) return {};
        p = skip_white_space(close + 1, type.end);
        if (p == type.end) return names;
        if (*p != ',') return {};
        p++;
    }
}

void write_return_type(EditedFile& file, const DeclaredType& type, const std::string& return_type) {
    if (!type.has_type) {
        // A tag's body may end just before: "struct s { ... } f();".
        if (type.after_brace && type.declarator == type.statement) return;
        // An edit already starting at the declarator means another declarator of the same
        // statement has written the type.
        if (edit_starts_at(file, file.offset_of(type.declarator))) return;
        if (return_type == "int")
            file.insert_untied(type.declarator, return_type + " ");
        else
            file.insert(type.declarator, return_type + " ");
        return;
    }
    // Nothing is replaced when the new type is int, when there is no sole int to replace, or when
    // an edit already starts at the int.
    if (return_type == "int" || type.int_word.empty() || edit_starts_at(file, file.offset_of(type.int_word.data())))
        return;
    file.replace(type.int_word.data(), type.int_word.data() + type.int_word.size(), return_type);
}
