/*
 * Checks how parameter text is respelled. collapse_blanks turns each run of white space into one
 * blank and trims both ends, but leaves comments and string and character literals as written.
 * without_register removes the keyword register outside comments and strings.
 */
#include "ansify/parameter_spelling.h"

#include <gtest/gtest.h>

namespace {

TEST(ParameterSpelling, CollapseBlanks) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"u_short\t\tceil", "u_short ceil"},
        {"struct heads   *hdr", "struct heads *hdr"},
        {"  char\n    *s  ", "char *s"},
        {"char /*  two  blanks  */  *s", "char /*  two  blanks  */ *s"},
        {"char a[sizeof \"a   b\"]", "char a[sizeof \"a   b\"]"},
        {"char c = '\\'',  d", "char c = '\\'', d"},
        // The line break ends the comment: without it *s would be comment.
        {"char // text\n   *s", "char // text\n*s"},
        {"NEAR  *p", "NEAR *p"},
    };
    // Each failure message names its input, so the failing case can be found.
    for (const Case& c : cases) EXPECT_EQ(collapse_blanks(c.text), c.expected) << c.text;
}

// Only whole words match, so registered and registers stay. The blanks after a removed register go
// with it, so "const register  int n" becomes "const int n".
TEST(ParameterSpelling, WithoutRegister) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"register char *s", "char *s"},
        {"register int c, register char *p", "int c, char *p"},
        {"const register  int n", "const int n"},
        {"registered r, int registers", "registered r, int registers"},
        {"char /* register */ *s", "char /* register */ *s"},
        {"int x[sizeof \"register\"]", "int x[sizeof \"register\"]"},
        {"void", "void"},
    };
    for (const Case& c : cases) EXPECT_EQ(without_register(c.text), c.expected) << c.text;
    // A macro that stands for it goes too; others stay.
    EXPECT_EQ(without_register("reg int c, REG char *p", {"reg"}), "int c, REG char *p");
}

}  // namespace
