/*
 * Splits a declaration's text into tokens, sorts its words against fixed keyword tables, and finds
 * the typedef names and tags a declaration uses. names_needed drives the work. It tokenizes with
 * declaration_tokens and skips bracketed operands and array bounds through past_group. A stack of
 * Level entries lets each parameter list start its specifiers afresh while grouping parentheses do
 * not. Within a level, the first identifier that is no keyword is taken as a typedef name and any
 * later one as a declarator's name; promoted_type and is_typeless_specifier look at words alone.
 */
#include "support/c_declaration.h"

#include <algorithm>

#include "support/declarator.h"
#include "support/text.h"

namespace {

// Type specifiers, GCC's builtin types among them.
const std::string_view type_specifiers[] = {
    "void",       "char",      "short",      "int",        "long",        "float",
    "double",     "signed",    "unsigned",   "_Bool",      "bool",        "_Complex",
    "__complex__", "_Imaginary", "__int128",  "__float128", "__float80",   "__ibm128",
    "_Float16",   "_Float32",  "_Float64",   "_Float128",  "_Float32x",   "_Float64x",
    "_Float128x", "_Decimal32", "_Decimal64", "_Decimal128", "__signed__", "__signed",
    "__builtin_va_list", "struct", "union",  "enum",       "typeof",      "__typeof__",
    "__typeof",   "_BitInt",
};

// The other words a declaration may hold: qualifiers, storage classes,
// function specifiers and GCC's extensions.
const std::string_view other_keywords[] = {
    "const",       "volatile",     "restrict",  "__restrict", "__restrict__", "__const",
    "__const__",   "__volatile",   "__volatile__", "_Atomic", "extern",       "static",
    "auto",        "register",     "inline",    "__inline",   "__inline__",   "_Noreturn",
    "__extension__", "_Thread_local", "__thread", "typedef",  "__attribute__", "__attribute",
    "__asm__",     "__asm",        "asm",       "_Alignas",   "alignas",      "sizeof",
    "constexpr",   "thread_local", "noreturn",
};

// Words followed by a parenthesised operand that is no part of the declarator.
bool takes_operand(std::string_view word) {
    // names_needed skips the operand whole, so the identifiers in an attribute, an asm label or a
    // typeof expression are never taken for type names.
    return word == "__attribute__" || word == "__attribute" || word == "__asm__" ||
           word == "__asm" || word == "asm" || word == "_Alignas" || word == "alignas" ||
           word == "typeof" || word == "__typeof__" || word == "__typeof" || word == "_BitInt";
}

// The index after the token that closes the bracket opened at tokens[open].
size_t past_group(std::string_view text, const std::vector<DeclarationToken>& tokens,
                  size_t open) {
    // The opener decides the pair: '(' looks for ')', anything else for ']'. Words are never
    // compared, and a literal's first character is its quote, so a bracket inside a word or a
    // literal never changes the depth.
    const char opener = text[tokens[open].begin];
    const char closer = opener == '(' ? ')' : ']';
    size_t close = group_close(open, tokens.size(), [&](size_t i) {
        if (tokens[i].is_word) return 0;
        char c = text[tokens[i].begin];
        return c == opener ? 1 : c == closer ? -1 : 0;
    });
    // Past the closing token; when the group never closes, the rest of the tokens is skipped and
    // the caller's loop ends.
    return close < tokens.size() ? close + 1 : tokens.size();
}

// A linear search drops repeats while keeping the order of first appearance.
void add_once(std::vector<std::string>& names, std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

// One level of a declaration's nesting: a parameter list, whose parameters
// each start their specifiers afresh, or a declarator's grouping parentheses.
struct Level {
    bool seen_type;  // a type specifier of the current declaration was met
    // True for a parameter list, where a comma starts a new parameter and resets seen_type; false
    // for grouping parentheses, where a comma resets nothing.
    bool is_list;
};

}  // namespace

std::vector<DeclarationToken> declaration_tokens(std::string_view text) {
    std::vector<DeclarationToken> tokens;
    for (size_t i = 0; i < text.size();) {
        if (is_white_space(text[i])) {
            i++;
            continue;
        }
        size_t begin = i;
        // A run of identifier characters is one word token; numbers come out as words too, and
        // names_needed skips them by their first digit.
        if (is_ident_char(text[i])) {
            while (i < text.size() && is_ident_char(text[i])) i++;
            tokens.push_back({begin, i, true});
        } else if (text[i] == '"' || text[i] == '\'') {
            // A literal (in an attribute or an asm label) is one token.
            const char quote = text[i++];
            while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
            // Past the closing quote. An unterminated literal takes the rest of the text, and when
            // a trailing backslash has stepped i past the end, min keeps the end within the text.
            i = std::min(i + 1, text.size());
            tokens.push_back({begin, i, false});
        } else {
            // Any other character is a token of its own, so "(*" gives two tokens.
            tokens.push_back({begin, ++i, false});
        }
    }
    return tokens;
}

bool is_type_specifier_keyword(std::string_view word) {
    return std::find(std::begin(type_specifiers), std::end(type_specifiers), word) !=
           std::end(type_specifiers);
}

bool is_declaration_keyword(std::string_view word) {
    return is_type_specifier_keyword(word) ||
           std::find(std::begin(other_keywords), std::end(other_keywords), word) !=
               std::end(other_keywords);
}

// Example: "__x" and "_IO_FILE" are reserved, "_x" and a lone "_" are not; the size check keeps
// word[1] within the word.
bool is_reserved_identifier(std::string_view word) {
    return word.size() >= 2 && word[0] == '_' && (word[1] == '_' || (word[1] >= 'A' && word[1] <= 'Z'));
}

NeededNames names_needed(std::string_view text) {
    NeededNames needed;
    std::vector<DeclarationToken> tokens = declaration_tokens(text);
    // The bottom level is the declaration itself, marked as a list so that a comma there starts
    // fresh specifiers; an unmatched ')' never pops it.
    std::vector<Level> levels{{false, true}};
    bool after_name = false;  // the previous token is a declarator's name
    for (size_t i = 0; i < tokens.size();) {
        std::string_view token = tokens[i].in(text);
        Level& level = levels.back();
        // The flag from the previous token is saved before clearing, because only a '(' right
        // after a name uses it.
        bool was_after_name = after_name;
        after_name = false;
        if (tokens[i].is_word) {
            // A number names nothing and leaves the state as it is.
            if (is_digit(token[0])) {
            } else if (token == "struct" || token == "union" || token == "enum") {
                level.seen_type = true;
                // The tag's name is consumed with its keyword, so "struct utimbuf" records "struct
                // utimbuf" and utimbuf is never taken for a typedef name; a tagless struct only
                // sets seen_type.
                if (i + 1 < tokens.size() && tokens[i + 1].is_word) {
                    add_once(needed.tags, std::string(token) + " " + std::string(tokens[i + 1].in(text)));
                    i++;
                }
            } else if (is_declaration_keyword(token)) {
                if (is_type_specifier_keyword(token)) level.seen_type = true;
                // A keyword such as __attribute__ jumps past its parenthesised operand. typeof is
                // also a type specifier, so seen_type is set before its operand is skipped.
                if (takes_operand(token) && i + 1 < tokens.size() && tokens[i + 1].in(text) == "(") {
                    i = past_group(text, tokens, i + 1);
                    continue;
                }
            } else if (!level.seen_type) {
                add_once(needed.typedef_names, std::string(token));
                level.seen_type = true;
            } else {
                // After the type, an identifier is a declarator's name, as FILE in "char *FILE"; a
                // '(' right after it is then a parameter list.
                after_name = true;
            }
            i++;
            continue;
        }
        char c = token[0];
        if (c == '(') {
            // previous and next are the neighbouring characters when those tokens are single
            // characters, and 0 when they are words.
            char previous = i > 0 && !tokens[i - 1].is_word ? text[tokens[i - 1].begin] : 0;
            char next = i + 1 < tokens.size() && !tokens[i + 1].is_word ? text[tokens[i + 1].begin] : 0;
            // A '(' opens a list after a name, after ')' or ']' as in "(*f)(int)", or when what
            // follows cannot begin a pointer, a nested group or a block. In "int (*) (pid_t)" the
            // first '(' groups and the second is a list.
            bool is_list = was_after_name || previous == ')' || previous == ']' ||
                           (next != '*' && next != '(' && next != '^');
            // A grouping level starts with seen_type set, so the names inside it are declarators;
            // a list starts without it, so its first unknown word is a type.
            levels.push_back({!is_list, is_list});
        } else if (c == ')') {
            if (levels.size() > 1) levels.pop_back();
        } else if (c == ',') {
            // Each parameter has its own specifiers: after "size_t," the next unknown word may
            // again be a typedef name.
            if (level.is_list) level.seen_type = false;
        } else if (c == '[') {
            // Array bounds are skipped whole, so an identifier in "char [N]" is not taken for a
            // type.
            i = past_group(text, tokens, i);
            continue;
        }
        i++;
    }
    return needed;
}

const char* promoted_type(std::string_view type) {
    const char* p = type.data();
    const char* end = p + type.size();
    const char* promoted = nullptr;
    // Every word is read, not only up to a match, so a non-word token anywhere gives null.
    for (std::string_view word = next_token(&p, end); !word.empty(); word = next_token(&p, end)) {
        if (!is_ident_char(word[0])) return nullptr;
        // The first matching keyword decides: "unsigned char" and "short int" give "int", while
        // "int", "double" or an unknown word leave the result null.
        if (!promoted && word == "float") promoted = "double";
        if (!promoted && (word == "char" || word == "short" || word == "_Bool")) promoted = "int";
    }
    return promoted;
}

bool is_typeless_specifier(std::string_view word) {
    // Only specifiers that carry no type of their own are listed; no type keyword and not
    // "typedef" is among them.
    static const std::string_view words[] = {"extern",   "static",     "auto",
                                             "register", "const",      "volatile",
                                             "inline",   "__inline",   "__inline__",
                                             "__extension__"};
    for (std::string_view w : words)
        if (word == w) return true;
    return false;
}
