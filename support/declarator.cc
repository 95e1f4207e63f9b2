/*
 * Matches parentheses in C declarator text in either direction, finds whole identifiers, and walks
 * the chains of parameter lists in a declarator such as "(*f(a))(b)". Both matchers run on
 * group_close with a step function over raw characters. The list walkers call the matchers
 * repeatedly, linking lists through the closing parentheses of the pointer groups between them.
 * Every search stays inside its limit and gives null or an empty result when the text has another
 * shape.
 */
#include "support/declarator.h"

#include <cstring>

#include "support/text.h"

const char* match_open_paren(const char* close, const char* limit) {
    // Here the limit itself is searched: index close - limit stands for limit.
    if (close < limit) return nullptr;
    // Index i stands for close - i: the walk goes backwards.
    size_t end = close - limit + 1;
    size_t found = group_close(0, end, [&](size_t i) {
        // Index 0 counts as opening whatever stands there; walking back, ')' deepens and '('
        // closes. In "f(a, (b))" from the last ')', the '(' at 5 brings depth to 1 and the one at
        // 1 to 0.
        return i == 0 ? 1 : *(close - i) == ')' ? 1 : *(close - i) == '(' ? -1 : 0;
    });
    return found < end ? close - found : nullptr;
}

const char* match_close_paren(const char* open, const char* limit) {
    if (open >= limit) return nullptr;
    size_t end = limit - open;
    // Unlike match_open_paren, the limit is excluded here.
    size_t found = group_close(0, end, [&](size_t i) {
        return i == 0 ? 1 : open[i] == '(' ? 1 : open[i] == ')' ? -1 : 0;
    });
    return found < end ? open + found : nullptr;
}

const char* find_identifier(const char* from, const char* to, std::string_view name) {
    if (name.empty()) return nullptr;
    // memmem jumps to each candidate; only the whole-word test is ours.
    for (const char* p = from; p + name.size() <= to;) {
        const void* found = memmem(p, to - p, name.data(), name.size());
        if (!found) return nullptr;
        const char* at = static_cast<const char*>(found);
        const char* after = at + name.size();
        // The range's edges count as word boundaries, so a name starting at from or ending at to
        // is whole within the range.
        bool starts = at == from || !is_ident_char(at[-1]);
        bool ends = after == to || !is_ident_char(*after);
        if (starts && ends) return at;
        // A match inside a longer word, such as size_t in ssize_t, resumes the search one
        // character on.
        p = at + 1;
    }
    return nullptr;
}

const char* skip_white_space(const char* position, const char* limit) {
    while (position < limit && is_white_space(*position)) position++;
    return position;
}

std::string_view identifier_before(const char* end, const char* limit) {
    // The walk stops one past limit, and limit's character only tells whether the identifier goes
    // on. Before "ab" with limit on the 'x' of "xab" the answer is empty; with limit on the '(' of
    // "(ab" it is "ab".
    const char* begin = end;
    while (begin - 1 > limit && is_ident_char(begin[-1])) begin--;
    // An identifier that runs on into the limit is longer than what is seen.
    if (begin - 1 == limit && is_ident_char(*limit)) return {};
    return std::string_view(begin, end - begin);
}

std::vector<ParamList> lists_forward(const char* open, const char* limit) {
    std::vector<ParamList> lists;
    for (;;) {
        const char* close = match_close_paren(open, limit);
        // One unbalanced list empties the whole result, even lists already found.
        if (!close) return {};
        lists.push_back({open, close});
        const char* next = skip_white_space(close + 1, limit);
        // After a list, at least one ')' must follow, blanks allowed, and then a '('. In
        // "(*f(a))(b)" the list (a) leads through ')' to (b).
        if (next >= limit || *next != ')') return lists;
        while (next < limit && *next == ')') next = skip_white_space(next + 1, limit);
        if (next >= limit || *next != '(') return lists;
        open = next;
    }
}

void lists_backward_into(const char* close, const char* limit, int max_count,
                         std::vector<ParamList>* lists) {
    lists->clear();
    // A max_count of zero or less gives an empty result.
    while (static_cast<int>(lists->size()) < max_count) {
        const char* open = match_open_paren(close, limit);
        if (!open) {
            lists->clear();
            return;
        }
        lists->push_back({open, close});
        const char* p = open - 1;
        while (p > limit && is_white_space(*p)) p--;
        // The next list to the left is taken only when the pointer group's ')' stands right after
        // that list's ')' with no blank between; close then moves to that inner ')'.
        if (p <= limit || *p != ')' || p[-1] != ')') return;
        close = p - 1;
    }
}

std::vector<ParamList> lists_backward(const char* close, const char* limit, int max_count) {
    std::vector<ParamList> lists;
    lists_backward_into(close, limit, max_count, &lists);
    return lists;
}
