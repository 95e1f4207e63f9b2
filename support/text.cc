/*
 * Small text helpers: substring search, picking a line, comparing two texts by tokens, and reading
 * a preprocessing directive and the header an #include names. line_of_text, directive_of and
 * included_header return views into the caller's text, valid only while that text lives.
 */
#include "support/text.h"

#include <cstring>

const char* find_substring(const char* text, const char* pattern) {
    // strstr finds an empty pattern even in an empty text; this check returns null instead.
    if (*text == '\0') return nullptr;
    return strstr(text, pattern);
}

std::string_view line_of_text(std::string_view text, int line) {
    size_t start = 0;
    for (int at = 1; at < line; at++) {
        start = text.find('\n', start);
        if (start == std::string_view::npos) return {};
        start++;
    }
    size_t end = text.find('\n', start);
    // With no line feed after it, the line runs to the end of text.
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

bool same_tokens(std::string_view a, std::string_view b) {
    const char* p = a.data();
    const char* q = b.data();
    for (;;) {
        std::string_view x = next_token(&p, a.data() + a.size());
        std::string_view y = next_token(&q, b.data() + b.size());
        if (x != y) return false;
        // Both texts running out together, as empty tokens, means they are equal. For example,
        // "int  *x" and "int*x" both give int, *, x.
        if (x.empty()) return true;
    }
}

namespace {

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

Directive directive_of(std::string_view line) {
    // Most lines are no directive: their first character says so.
    size_t hash = 0;
    while (hash < line.size() && is_white_space(line[hash])) hash++;
    // Blanks are skipped before the '#'. A line whose first nonblank character is anything else
    // holds no directive.
    if (hash == line.size() || line[hash] != '#') return {};
    line = without_blanks(line.substr(hash + 1));
    size_t end = 0;
    while (end < line.size() && is_ident_char(line[end])) end++;
    // "#  include <x.h>" gives name "include" and rest "<x.h>". A '#' alone gives both empty.
    return {line.substr(0, end), without_blanks(line.substr(end))};
}

IncludedHeader included_header(std::string_view line) {
    Directive directive = directive_of(line);
    if (directive.name != "include" || directive.rest.empty()) return {};
    char open = directive.rest.front();
    if (open != '"' && open != '<') return {};
    // The search for the closing mark starts after the opening one; an unclosed name gives no
    // header.
    size_t close = directive.rest.find(open == '<' ? '>' : '"', 1);
    if (close == std::string_view::npos) return {};
    return {directive.rest.substr(1, close - 1), open == '"'};
}

std::string backquoted(std::string_view name) {
    std::string quoted = "`";
    quoted += name;
    quoted += '\'';
    return quoted;
}

std::string single_blank_after_commas(std::string_view text) {
    std::string single;
    single.reserve(text.size());
    for (size_t at = 0; at < text.size(); at++) {
        single += text[at];
        if (text[at] != ',') continue;
        size_t blanks = 0;
        while (at + 1 + blanks < text.size() && text[at + 1 + blanks] == ' ') blanks++;
        if (blanks > 1) {
            single += ' ';
            at += blanks;
        }
    }
    return single;
}

std::string plain_quotes(std::string text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size(); at++) {
        std::string_view rest = std::string_view(text).substr(at);
        if (rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99")) {
            plain += '\'';
            // Each typographic quote is three bytes, so two more are skipped besides the loop's
            // own step.
            at += 2;
        } else {
            plain += text[at];
        }
    }
    return plain;
}
