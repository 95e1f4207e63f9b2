/*
 * Checks the helpers of support/text.h one behavior at a time: substring search with its empty
 * corners, the ASCII character classes, tokens, lines, preprocessor directives with the headers
 * they include, and three rewrites of message text. The table-driven tests stream each input into
 * its expectation, so a failure names its case.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Text, FindSubstringCorners) {
    const char* text = "abcabc";
    EXPECT_EQ(find_substring(text, "cab"), text + 2);
    EXPECT_EQ(find_substring(text, "abc"), text);
    // An empty pattern matches at the start of a non-empty text, yet in an empty text it counts as
    // not found.
    EXPECT_EQ(find_substring(text, ""), text);
    EXPECT_EQ(find_substring(text, "abcabcd"), nullptr);
    EXPECT_EQ(find_substring(text, "x"), nullptr);
    EXPECT_EQ(find_substring("", ""), nullptr);
    EXPECT_EQ(find_substring("", "a"), nullptr);
}

TEST(Text, CharacterClassesAreAscii) {
    for (int c = 0; c < 256; c++) {
        bool ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '$';
        EXPECT_EQ(is_ident_char(c), ident) << c;
        EXPECT_EQ(is_ident_char(static_cast<char>(c)), ident) << c;
    }
    std::string white;
    // Starting at -128 covers the negative char values too. Because the loop runs upward, only
    // tab, line feed, vertical tab, form feed, carriage return and space, in that order, may
    // match.
    for (int c = -128; c < 256; c++)
        if (is_white_space(c)) white += static_cast<char>(c);
    EXPECT_EQ(white, "\t\n\v\f\r ");
}

// The tokens of text, through next_token.
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> found;
    for_each_token(text, [&](std::string_view token) { found.emplace_back(token); });
    return found;
}

TEST(Text, TokensAreWordsAndSingleCharacters) {
    using Words = std::vector<std::string>;
    // Identifier characters, '$' included, make one word, so "c1" and "$x" stay whole. Every other
    // non-blank character is a token of its own, and blanks only separate.
    EXPECT_EQ(tokens("  register char*c1 [10],\n$x"),
              (Words{"register", "char", "*", "c1", "[", "10", "]", ",", "$x"}));
    EXPECT_EQ(tokens(" \t\n"), Words{});
    EXPECT_TRUE(is_identifier_token("_a1"));
    EXPECT_FALSE(is_identifier_token("1a"));
    EXPECT_FALSE(is_identifier_token("*"));
    EXPECT_TRUE(same_tokens("unsigned  long*p", "unsigned long * p"));
    EXPECT_FALSE(same_tokens("unsigned long", "unsigned long int"));
    EXPECT_FALSE(same_tokens("ab", "a b"));
}

TEST(Text, LinesWithAndWithoutTheirFeed) {
    struct Case {
        const char* text;
        std::vector<std::string> dropped, kept;
    };
    // An empty text gives no line. A final feed ends the last line without starting an empty one,
    // and a last line with no feed is still given.
    const Case cases[] = {
        {"", {}, {}},
        {"\n", {""}, {"\n"}},
        {"a\nb", {"a", "b"}, {"a\n", "b"}},
        {"a\n\nb\n", {"a", "", "b"}, {"a\n", "\n", "b\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dropped, kept;
        for_each_line(c.text, [&](std::string_view line) { dropped.emplace_back(line); });
        for_each_line(c.text, [&](std::string_view line) { kept.emplace_back(line); },
                      LineFeed::kept);
        EXPECT_EQ(dropped, c.dropped) << c.text;
        EXPECT_EQ(kept, c.kept) << c.text;
    }
}

TEST(Text, DirectivesAndIncludedHeaders) {
    struct Case {
        const char* line;
        const char* name;
        const char* rest;
        const char* header;
        bool quoted;
    };
    // Blanks may come before and after the '#'. The header name comes only from "include" itself
    // followed by a closed <...> or "...".
    const Case cases[] = {
        {"#define N 1", "define", "N 1", "", false},
        {"  #  include <sys/types.h>\r", "include", "<sys/types.h>", "sys/types.h", false},
        {"#include\"a.h\"\n", "include", "\"a.h\"", "a.h", true},
        {"#include \"a.h", "include", "\"a.h", "", false},
        {"#includes \"a.h\"", "includes", "\"a.h\"", "", false},
        {"#undef\tX ", "undef", "X", "", false},
        {"int x; # define", "", "", "", false},
        {"#", "", "", "", false},
    };
    for (const Case& c : cases) {
        Directive directive = directive_of(c.line);
        EXPECT_EQ(directive.name, c.name) << c.line;
        EXPECT_EQ(directive.rest, c.rest) << c.line;
        IncludedHeader header = included_header(c.line);
        EXPECT_EQ(header.name, c.header) << c.line;
        EXPECT_EQ(header.quoted, c.quoted) << c.line;
    }
}

}  // namespace

TEST(Text, PlainQuotes) {
    // The literal is split there because a \x escape takes every hex digit after it, and the 'a'
    // of apply is one.
    EXPECT_EQ(plain_quotes("passing argument 1 of \xE2\x80\x98" "apply\xE2\x80\x99 from"),
              "passing argument 1 of 'apply' from");
    EXPECT_EQ(plain_quotes("no quotes \xE2\x80\x94 here"), "no quotes \xE2\x80\x94 here");
}

TEST(Text, SingleBlankAfterCommas) {
    const struct {
        const char* text;
        const char* single;
    } cases[] = {
        {"'double (*)(double,  double)'", "'double (*)(double, double)'"},
        {"(int,   char *,  long)", "(int, char *, long)"},
        {"a, b", "a, b"},
        {"a,b", "a,b"},
        {"ends with a comma,  ", "ends with a comma, "},
        {"two  blanks  elsewhere stay", "two  blanks  elsewhere stay"},
    };
    // Only blank runs right after a comma shrink, to one blank; a comma with no blank gets none.
    for (const auto& c : cases) EXPECT_EQ(single_blank_after_commas(c.text), c.single) << c.text;
}

TEST(Text, Backquoted) {
    EXPECT_EQ(backquoted("name"), "`name'");
    EXPECT_EQ(backquoted(""), "`'");
}
