/*
 * Tests the declarator helpers on short literal texts. It checks splitting at outermost commas
 * with and without brace nesting, matching parentheses both ways within limits, and group_close
 * with brackets chosen by the caller.
 */
#include "support/declarator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The elements for_each_element finds in text.
std::vector<std::string> elements(const char* text, Braces braces) {
    std::vector<std::string> found;
    // Each visited stretch is copied out as a string so results compare by value.
    for_each_element(text, text + strlen(text), braces,
                     [&](const char* from, const char* to) { found.emplace_back(from, to); });
    return found;
}

TEST(Declarator, ElementsSplitAtOutermostCommas) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(elements(" int a, char *(*f)(int, long), int v[2,3] ", Braces::plain),
              (Parts{"int a", "char *(*f)(int, long)", "int v[2,3]"}));
    // Text of blanks alone, or no text at all, gives no element.
    EXPECT_EQ(elements("  \t", Braces::plain), Parts{});
    EXPECT_EQ(elements("", Braces::plain), Parts{});
    // A comma still ends an element when nothing follows it, so the doubled comma and the trailing
    // comma each yield an empty element.
    EXPECT_EQ(elements("a,, b ,", Braces::plain), (Parts{"a", "", "b", ""}));
    // Braces count only where asked: an initializer's commas stay inside.
    EXPECT_EQ(elements("x = {1, 2}, y", Braces::plain), (Parts{"x = {1", "2}", "y"}));
    EXPECT_EQ(elements("x = {1, 2}, y", Braces::nest), (Parts{"x = {1, 2}", "y"}));
}

TEST(Declarator, ParenthesesMatchBothWays) {
    // Positions: open is the '(' at 1, close is the ')' at 8 that ends "(a, (b))", and text + 10
    // is the unmatched '(' of "(c".
    const char* text = "f(a, (b)) (c";
    const char* open = text + 1;
    const char* close = text + 8;
    EXPECT_EQ(match_close_paren(open, text + strlen(text)), close);
    EXPECT_EQ(match_open_paren(close, text), open);
    // Within the limits only.
    EXPECT_EQ(match_close_paren(open, close), nullptr);
    EXPECT_EQ(match_open_paren(close, open + 1), nullptr);
    // Unbalanced.
    EXPECT_EQ(match_close_paren(text + 10, text + strlen(text)), nullptr);
    const char* closes = "a)b)";
    // Walking back from the last ')' of "a)b)" meets only another ')', so no '(' matches.
    EXPECT_EQ(match_open_paren(closes + 3, closes), nullptr);
}

TEST(Declarator, GroupCloseCountsWhatTheCallerSays) {
    const std::vector<std::string> tokens = {"(", "[", ")", "]", ")", "x"};
    auto parens = [&](size_t i) { return tokens[i] == "(" ? 1 : tokens[i] == ")" ? -1 : 0; };
    // Counting only parentheses, the depth goes 1, 1, 0 and the group closes at index 2; counting
    // both kinds it goes 1, 2, 1, 0 and closes at 3.
    EXPECT_EQ(group_close(0, tokens.size(), parens), 2u);
    auto both = [&](size_t i) {
        return tokens[i] == "(" || tokens[i] == "[" ? 1 : tokens[i] == ")" || tokens[i] == "]" ? -1 : 0;
    };
    EXPECT_EQ(group_close(0, tokens.size(), both), 3u);
    EXPECT_EQ(group_close(0, 2, both), 2u);  // not closed before the end
}

}  // namespace
