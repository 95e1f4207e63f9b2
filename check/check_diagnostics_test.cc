/*
 * Tests read_diagnostics on a sample of compiler messages: source echoes, carets and "In function"
 * or "In file included from" lines give no diagnostic, a note attaches to the one before it, and
 * classes and suggested names are taken off messages.
 */
#include "check/check_diagnostics.h"

#include <gtest/gtest.h>

TEST(ReadDiagnostics, PlacesKindsClassesAndQuotedNames) {
    const char messages[] =
        "b.c: In function 'fb':\n"
        "b.c:6:16: error: too few arguments to function 'die'\n"
        "    6 |     if (x < 0) die(\"x\");\n"
        "      |                ^~~\n"
        "In file included from b.c:1:\n"
        "util.h:1:13: note: declared here\n"
        "/tmp/m.c:5:22: warning: passing argument 2 of \xE2\x80\x98say\xE2\x80\x99 makes integer "
        "from pointer without a cast [-Wint-conversion]\n"
        "m.c:7:5: error: implicit declaration of function 'g'; did you mean 'f0'? "
        "[-Werror=implicit-function-declaration]\n"
        "cc1: error: '-Werror=return-mismatch': no option '-Wreturn-mismatch'\n"
        "t.c:3: fatal error: x.h: No such file or directory\n";
    std::vector<Diagnostic> found = read_diagnostics(messages);
    // Five, not six: the note joins found[0], and "In file included from b.c:1:" parses as a place
    // but no kind follows it.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].place.file, "b.c");
    EXPECT_EQ(found[0].place.line, 6);
    EXPECT_EQ(found[0].place.column, 16);
    EXPECT_TRUE(found[0].is_error());
    EXPECT_EQ(found[0].message, "too few arguments to function 'die'");
    EXPECT_EQ(found[0].quoted, std::vector<std::string>{"die"});
    ASSERT_EQ(found[0].note_places.size(), 1u);
    EXPECT_EQ(found[0].note_places[0].file, "util.h");
    EXPECT_EQ(found[0].note_places[0].line, 1);
    EXPECT_EQ(found[1].place.file, "/tmp/m.c");
    EXPECT_FALSE(found[1].is_error());
    EXPECT_EQ(found[1].warning_class, "int-conversion");
    // The typographic quotes a UTF-8 locale writes are read like plain ones.
    EXPECT_EQ(found[1].quoted, std::vector<std::string>{"say"});
    EXPECT_EQ(found[2].warning_class, "implicit-function-declaration");
    // The compiler's guess at a misspelt name is no part of what it says.
    EXPECT_EQ(found[2].message, "implicit declaration of function 'g'");
    EXPECT_EQ(found[2].quoted, std::vector<std::string>{"g"});
    // "cc1:" is followed by no number, so it names no line.
    EXPECT_EQ(found[3].place.file, "cc1");
    EXPECT_EQ(found[3].place.line, 0);
    EXPECT_EQ(found[4].kind, "fatal error");
    EXPECT_EQ(found[4].place.line, 3);
    // " fatal error" after "3:" is no column number, so the column stays 0.
    EXPECT_EQ(found[4].place.column, 0);
}
