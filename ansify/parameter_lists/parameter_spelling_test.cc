#include "ansify/parameter_lists/parameter_spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
    for (const Case& c : cases) EXPECT_EQ(collapse_blanks(c.text), c.expected) << c.text;
}

// A text given in pieces is collapsed as the one text they make: a run of
// blanks that spans pieces is one blank, and none at either end.
TEST(ParameterSpelling, CollapsedInPieces) {
    struct Case {
        std::vector<std::string_view> pieces;
        const char* expected;
    } cases[] = {
        {{"unsigned", " ", "int", " ", "\t n"}, "unsigned int n"},
        {{"  char ", "  ", " *s  "}, "char *s"},
        {{"REG", " int", "  /* c */\n  x"}, "REG int /* c */ x"},
        {{"char // text\n", "   *s"}, "char // text\n*s"},
        {{"", "int", "", "a[sizeof \"a   b\"]"}, "inta[sizeof \"a   b\"]"},
    };
    for (const Case& c : cases) {
        std::string out = "f(";
        BlankCollapser collapsed{&out};
        std::string whole;
        for (std::string_view piece : c.pieces) {
            collapsed.feed(piece);
            whole += piece;
        }
        EXPECT_EQ(out, std::string("f(") + c.expected) << whole;
        EXPECT_EQ(collapse_blanks(whole), c.expected) << whole;
    }
}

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
