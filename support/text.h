// Character classes and small text operations. All classes are ASCII,
// whatever the locale.
#pragma once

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

// Calls visit with each line of text, without its newline.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The given line (1-based) of text, without its newline; empty when text
// has fewer lines.
std::string_view line_of_text(std::string_view text, int line);
