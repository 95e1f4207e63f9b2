/*
 * Tests build_clean_copy against a table of cases, each holding a text, its expected clean form
 * and the expected return value. Each case is cleaned inside a longer buffer, so a write past the
 * end of the range shows up as a failure. The cases cover literals, directives, both kinds of
 * comment, line splices, and text that ends inside a literal or a comment.
 */
#include "editing/clean_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: what names the case in failure messages. clean has the same length as
// text, because cleaning only replaces bytes in place.
struct CleanCase {
    const char* what;
    std::string text;
    std::string clean;
    bool complete;  // what build_clean_copy returns
};

// Each case is cleaned inside a larger buffer whose bytes after the range
// must stay untouched.
void check(const CleanCase& c) {
    // These bytes could close an open literal or comment, or end a directive, if the cleaner went
    // past end. Any write to them fails the second check below.
    const std::string beyond = "\"*/'\n";
    std::string buffer = c.text + beyond;
    // end is set at the text's own size, not the buffer's, so beyond lies outside the range that
    // may be changed.
    bool complete = build_clean_copy(buffer.data(), buffer.data() + c.text.size());
    // Only the range is compared with clean; the bytes after it are checked on their own in the
    // next line.
    EXPECT_EQ(buffer.substr(0, c.text.size()), c.clean) << c.what;
    EXPECT_EQ(buffer.substr(c.text.size()), beyond) << c.what << ": wrote beyond the range";
    EXPECT_EQ(complete, c.complete) << c.what;
}

TEST(CleanCopy, Rules) {
    const CleanCase cases[] = {
        {"code and blanks stay", "int f(a)\n\tint a;\v\f\r\b{ x = a / b; }\n",
         "int f(a)\n\tint a;\v\f\r\b{ x = a / b; }\n", true},
        {"other bytes stay", "x\x01\x7f\x80\xff(y)", "x\x01\x7f\x80\xff(y)", true},
        {"string contents", "x = \"ab(c)\";", "x =       \";", true},
        {"escaped quote in string", "s(\"a\\\"b\")", "s(     \")", true},
        {"two backslashes end a string", "s(\"a\\\\\") + f(x)", "s(    \") + f(x)", true},
        {"empty string", "s(\"\")", "s( \")", true},
        {"white space in a string stays", "\"a\tb\\\nc\"", "  \t  \n \"", true},
        {"escaped apostrophe", "c = '\\'';", "c =    ';", true},
        {"character constant loses a final tab", "c = '\t';", "c =   ';", true},
        {"string keeps a final tab", "c = \"\t\";", "c =  \t\";", true},
        {"character constant keeps a newline after a backslash", "c = '\\\n';",
         "c =   \n';", true},
        {"directive", "#include <a.h> /* (c) */\nint x;", std::string(24, ' ') + "\nint x;",
         true},
        {"indented directive", "  # define X(a) 1\nf(y);", std::string(17, ' ') + "\nf(y);",
         true},
        {"continued directive keeps its newlines", "#define M(a) \\\n  f(a)\nint y;",
         std::string(14, ' ') + "\n      \nint y;", true},
        {"directive ending after a backslash-newline keeps both newlines", "#define E \\\n\nz;",
         std::string(11, ' ') + "\n\nz;", true},
        {"directive with quotes inside", "#error don't\nx", std::string(12, ' ') + "\nx", true},
        {"'#' after code", "x = a # b;\n", "x = a # b;\n", true},
        {"'#' after a comment", "/* c */ # y (z)\n", "        # y (z)\n", true},
        {"'#' after the last line of a comment", "/* a\n b */ # c\n", "    \n      # c\n",
         true},
        {"comment over three lines", "a /* x\n y\n z */ b", "a     \n  \n      b", true},
        // The compiler takes "//" for the start of a comment, and so must
        // the clean copy: a name in such a comment is not code.
        {"line comment", "a // b's f(c)\nd", "a            \nd", true},
        {"line comment continued after a backslash", "a // b \\\nc\nd", "a       \n \nd",
         true},
        {"line comment at the end of the text", "x // y", "x     ", true},
        {"no comment starts inside a line comment", "a // b /* c\nd */", "a          \nd */",
         true},
        {"line comment before a directive", "// c\n#if X\ny", "    \n     \ny", true},
        {"backslash-newline outside literals", "int a = \\\n 1;", "int a =  \n 1;", true},
        {"a line after a backslash-newline may hold a directive", "x \\\n #y\n", "x  \n   \n",
         true},
        {"backslash elsewhere stays", "a \\ b", "a \\ b", true},
        {"comment closed at once", "/**/x", "    x", true},
        {"unterminated string", "a \"abc", "a     ", false},
        {"a string ends at an unspliced newline", "f(\"ab\ncd", "f(   \ncd", true},
        {"an apostrophe in an #if 0 group stays on its line",
         "#if 0\ndon't\n#endif\nint f(a) {}\n", "     \ndon  \n      \nint f(a) {}\n", true},
        {"a character constant ends at an unspliced newline", "x = 'a\ny'z';",
         "x =   \ny  ';", true},
        {"a string goes on after a backslash, a CR and a newline", "s(\"a\\\r\nb)\");",
         "s(   \r\n  \");", true},
        {"unterminated character constant", "x 'y", "x   ", false},
        {"unterminated comment", "a /* abc\nd", "a       \n ", false},
        {"comment ending in a lone star", "a /* b *", "a       ", false},
        {"directive without a final newline", "#if X", "     ", true},
        {"directive ending in a backslash", "#if X \\", "       ", true},
        {"empty text", "", "", true},
    };
    // EXPECT_EQ does not stop the test, so every case runs even after one fails, and each message
    // names its case.
    for (const CleanCase& c : cases) check(c);
}

}  // namespace
