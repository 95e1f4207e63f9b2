// C declarator text, as the compiler writes it in a listing and as it stands
// in a clean copy of a source: matching parentheses in either direction,
// finding a name as a whole identifier, and walking the parameter lists of a
// declarator ("f(a)", "(*f(a))(b)"). Every walk is bounded and answers null
// where the text does not have the expected shape.
#pragma once

#include <string_view>
#include <vector>

#include "support/text.h"

// The '(' and ')' of one parameter list.
struct ParamList {
    const char* open;
    const char* close;
};

// The one bracket matcher, for characters and for tokens alike: the index,
// from open on and before end, at which the group opened at open closes,
// or end when it does not. step(i) tells what stands at index i: +1 for a
// bracket that opens, -1 for one that closes, 0 for anything else; which
// brackets count is the caller's to say.
template <typename Step>
size_t group_close(size_t open, size_t end, Step&& step) {
    int depth = 0;
    for (size_t i = open; i < end; i++) {
        depth += step(i);
        if (depth == 0) return i;
    }
    return end;
}

// The '(' that matches the ')' at close, searching back no further than
// limit; null when there is none.
const char* match_open_paren(const char* close, const char* limit);

// The ')' that matches the '(' at open, searching forward to before limit;
// null when there is none.
const char* match_close_paren(const char* open, const char* limit);

// Whether braces nest like parentheses and brackets when a list is split at
// its commas: in an initializer or a compound literal they do.
enum class Braces { plain, nest };

// Calls visit(begin, end) for each element of [from, to), the parts separated
// at the commas outside parentheses and brackets (and braces under
// Braces::nest), each without the blanks at either end. A stretch of blanks
// has no element; otherwise an empty element is visited as such.
template <typename Visit>
void for_each_element(const char* from, const char* to, Braces braces, Visit&& visit) {
    const char* start = from;
    while (start < to && is_white_space(*start)) start++;
    if (start == to) return;
    int depth = 0;
    start = from;
    for (const char* p = from; p <= to; p++) {
        if (p < to) {
            char c = *p;
            if (c == '(' || c == '[' || (c == '{' && braces == Braces::nest)) depth++;
            if (c == ')' || c == ']' || (c == '}' && braces == Braces::nest)) depth--;
            if (depth > 0 || c != ',') continue;
        }
        const char* end = p;
        while (start < end && is_white_space(*start)) start++;
        while (end > start && is_white_space(end[-1])) end--;
        visit(start, end);
        start = p + 1;
    }
}

// The first position of [from, to) where name stands as a whole identifier
// (no identifier character on either side within the range), or null.
const char* find_identifier(const char* from, const char* to, std::string_view name);

// The first character after position that is not white space, or limit.
const char* skip_white_space(const char* position, const char* limit);

// The identifier that ends just before end and starts after limit; empty
// when there is none, or when it runs on into limit (whose character is
// looked at, never taken).
std::string_view identifier_before(const char* end, const char* limit);

// The parameter lists of a declarator whose first list opens at open,
// leftmost first: after each list, one or more closing parentheses of a
// pointer group (blanks allowed) and then the next list. Everything is
// looked for before limit. Empty when the first list is unbalanced.
std::vector<ParamList> lists_forward(const char* open, const char* limit);

// The parameter lists of a declarator whose last list closes at close,
// rightmost first: before each list, perhaps blanks, then "))" ends the
// pointer group that holds the next list to the left. At most max_count
// lists; nothing before limit is looked at. Empty when a list is unbalanced.
std::vector<ParamList> lists_backward(const char* close, const char* limit, int max_count);

// As lists_backward, into *lists (emptied first), whose storage is reused:
// for callers that walk millions of declarators.
void lists_backward_into(const char* close, const char* limit, int max_count,
                         std::vector<ParamList>* lists);
