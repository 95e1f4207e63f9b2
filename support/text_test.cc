#include "support/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, FindSubstringCorners) {
    const char* text = "abcabc";
    EXPECT_EQ(find_substring(text, "cab"), text + 2);
    EXPECT_EQ(find_substring(text, "abc"), text);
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
    for (int c = -128; c < 256; c++)
        if (is_white_space(c)) white += static_cast<char>(c);
    EXPECT_EQ(white, "\t\n\v\f\r ");
}

}  // namespace
