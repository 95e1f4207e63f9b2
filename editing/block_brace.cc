#include "editing/block_brace.h"

#include "support/declarator.h"
#include "support/text.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// The last non-blank character before p, or npos.
size_t previous_non_blank(std::string_view clean, size_t p) {
    while (p > 0) {
        if (!is_white_space(clean[--p])) return p;
    }
    return npos;
}

// The word of identifier characters that ends at end (inclusive).
std::string_view word_ending_at(std::string_view clean, size_t end) {
    size_t begin = end + 1;
    while (begin > 0 && is_ident_char(clean[begin - 1])) begin--;
    return clean.substr(begin, end + 1 - begin);
}

}  // namespace

bool opens_block(std::string_view clean, size_t brace) {
    size_t before = previous_non_blank(clean, brace);
    // "{ {": the inner brace is a block when the outer one is.
    while (before != npos && clean[before] == '{') before = previous_non_blank(clean, before);
    if (before == npos) return false;
    char c = clean[before];
    if (c == ';' || c == '}' || c == ':') return true;
    if (is_ident_char(c)) {
        std::string_view word = word_ending_at(clean, before);
        return word == "else" || word == "do";
    }
    if (c != ')') return false;
    // A condition, a loop head or a function header, but not the type name
    // of a compound literal: "(struct s){...}".
    const char* open_paren = match_open_paren(clean.data() + before, clean.data());
    if (!open_paren) return false;
    size_t open = open_paren - clean.data();
    size_t head = previous_non_blank(clean, open);
    if (head == npos) return false;
    if (clean[head] == ')') return true;
    if (!is_ident_char(clean[head])) return false;
    std::string_view word = word_ending_at(clean, head);
    return word != "return" && word != "sizeof";
}
