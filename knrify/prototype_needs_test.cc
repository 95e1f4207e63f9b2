/*
 * Tests has_ellipsis on plain strings and attribute_in_statement on loaded texts. For each case,
 * the range runs from the start of f's declarator to its first closing parenthesis, and the result
 * is compared with whether an attribute should be found.
 */
#include "knrify/prototype_needs.h"

#include <gtest/gtest.h>

#include <string_view>

#include "editing/edit_test_support.h"

namespace {

TEST(HasEllipsis, AnywhereInTheText) {
    EXPECT_TRUE(has_ellipsis("extern int f (int, ...);"));
    EXPECT_TRUE(has_ellipsis("..."));
    EXPECT_FALSE(has_ellipsis("extern int f (int, char *);"));
    // Two dots are not an ellipsis; only the three-character sequence counts.
    EXPECT_FALSE(has_ellipsis(".."));
}

TEST(AttributeInStatement, LooksFromTheStatementsStartToItsEnd) {
    // The declaration looked at is the one of f.
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"int g(void) __attribute__((pure)); int f(int *p);\n", false},
        {"int f(int *p); int g(void) __attribute__((pure));\n", false},
        {"struct s { int x; } __attribute__((packed));\nint f(int *p);\n", false},
        {"/* __attribute__((nonnull)) */ int f(int *p);\n", false},
        {"int my__attribute_x; int f(int *p);\n", false},
        {"#include <x.h>\n#define UNUSED __attribute__((unused))\n\nint f(int *p);\n", false},
        {"__attribute__((nonnull)) int f(int *p);\n", true},
        {"int f(int *p) __attribute((nonnull));\n", true},
    };
    // The first six cases must find nothing: an attribute in a neighbouring statement, in a
    // structure's trailer, inside a comment, inside a longer identifier or on a preprocessing
    // line. The last two are found because the attribute lies before or after f's declarator
    // within f's own statement.
    for (const auto& c : cases) {
        LoadedText loaded(c.text);
        const char* clean_begin = loaded.file.clean_begin;
        std::string_view clean(clean_begin, loaded.file.clean_end - clean_begin);
        const char* name = clean_begin + clean.find("f(int *p)");
        // close is the first ')' after the declarator's start, which ends f's parameter list in
        // every case.
        const char* close = clean_begin + clean.find(')', name - clean_begin);
        EXPECT_EQ(attribute_in_statement(loaded.file, name, close) != nullptr, c.found) << c.text;
    }
}

}  // namespace
