// Character classes and small text operations. All classes are ASCII,
// whatever the locale.
#pragma once

#include <string>
#include <string_view>

// Space, tab, newline, vertical tab, form feed or carriage return.
inline bool is_white_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Letters, digits, '_' and '$'.
inline bool is_ident_char(int c) { return is_letter(c) || is_digit(c) || c == '_' || c == '$'; }

// '/' or '\\': the two are equivalent in file names.
inline bool is_separator(int c) { return c == '/' || c == '\\'; }

// The first position of pattern in text, or null. An empty text holds nothing,
// not even the empty pattern.
const char* find_substring(const char* text, const char* pattern);

// The next token of [*position, end) ("int", "x1", "*", "("): a run of
// identifier characters, or one other character that is not blank; empty at
// the end. Moves *position past it. A view of the text, never a copy.
inline std::string_view next_token(const char** position, const char* end) {
    const char* p = *position;
    while (p < end && is_white_space(*p)) p++;
    const char* start = p;
    if (p < end) p++;
    if (p - start == 1 && is_ident_char(*start))
        while (p < end && is_ident_char(*p)) p++;
    *position = p;
    return std::string_view(start, p - start);
}

// True when token is an identifier: a run of identifier characters that
// does not begin with a digit.
inline bool is_identifier_token(std::string_view token) {
    return !token.empty() && is_ident_char(token[0]) && !is_digit(token[0]);
}

// Calls visit with each token of text (see next_token), leftmost first.
template <typename Visit>
void for_each_token(std::string_view text, Visit&& visit) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (std::string_view token = next_token(&p, end); !token.empty(); token = next_token(&p, end))
        visit(token);
}

// True when the two texts have the same tokens: they differ at most in
// blanks between tokens.
bool same_tokens(std::string_view a, std::string_view b);

// Whether the lines given by for_each_line end in their line feed.
enum class LineFeed { dropped, kept };

// Calls visit with each line of text, without its line feed or (under
// LineFeed::kept) with it; the last line may have none.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit, LineFeed feed = LineFeed::dropped) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            visit(text);
            break;
        }
        visit(text.substr(0, feed == LineFeed::kept ? end + 1 : end));
        text.remove_prefix(end + 1);
    }
}

// The given line (1-based) of text, without its newline; empty when text
// has fewer lines.
std::string_view line_of_text(std::string_view text, int line);

// text with the typographic quotes a compiler writes in a UTF-8 locale
// made the plain ones of the programs' messages.
std::string plain_quotes(std::string text);

// name between a backquote and an apostrophe, as messages quote names:
// "`name'".
std::string backquoted(std::string_view name);

// text with the two blanks the compiler writes after each comma of the
// parameter list of a type it quotes ("double (*)(double,  double)") made
// one, as everywhere else in the programs' messages.
std::string single_blank_after_commas(std::string_view text);

// A preprocessing directive line, "#define N 1" or "  #  include <x.h>".
struct Directive {
    std::string_view name;  // "define", "include"; empty when the line holds none
    std::string_view rest;  // what follows the name, without blanks at either end
};

// The directive one line holds (blanks allowed before and after the '#').
Directive directive_of(std::string_view line);

// The header an '#include' line names.
struct IncludedHeader {
    std::string_view name;  // between the quotes or angle brackets; empty when none
    bool quoted = false;    // '"name"' rather than '<name>'
};

// The header that line includes, when it is an '#include' line.
IncludedHeader included_header(std::string_view line);
