/*
 * Table-driven checks of the two pure readers in kept_prototypes: parse_relied_call against whole
 * compiler diagnostic lines, and is_promoted_declaration against single parameter declarations as
 * the listing writes them.
 */
#include "knrify/kept_prototypes.h"

#include <gtest/gtest.h>

namespace {

// Cases cover typographic and ASCII quotes, an int-conversion error, a pointer warning lacking the
// prototype phrase, a context line, a source excerpt, and a message with no FILE:LINE: before
// "passing argument", which fails because no colon precedes it.
TEST(ParseReliedCall, ReadsTheCallsThatRelyOnThePrototype) {
    const struct {
        const char* line;
        bool relies;
        const char* path;
        int line_number;
        const char* function;
    } cases[] = {
        {"t.c:8:24: warning: passing argument 3 of \xE2\x80\x98set_number\xE2\x80\x99 as floating "
         "rather than integer due to prototype [-Wtraditional-conversion]",
         true, "t.c", 8, "set_number"},
        {"/a/b.c:12:3: warning: passing argument 1 of 'f' with different width due to prototype "
         "[-Wtraditional-conversion]",
         true, "/a/b.c", 12, "f"},
        {"x.c:4:9: error: passing argument 2 of 'g' makes pointer from integer without a cast "
         "[-Wint-conversion]",
         true, "x.c", 4, "g"},
        {"x.c:4:9: warning: passing argument 2 of 'g' from incompatible pointer type", false, "", 0,
         ""},
        {"x.c: In function 'main':", false, "", 0, ""},
        {"    8 |   set_number(0, \"age\", 25);", false, "", 0, ""},
        {"passing argument 1 of 'f' with different width due to prototype", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        ReliedCall call;
        // ASSERT ends the test at the first wrong verdict, so fields are compared only for lines
        // parsed as expected.
        ASSERT_EQ(parse_relied_call(c.line, &call), c.relies) << c.line;
        // Rejected cases carry placeholder fields; the parser writes *call only on success, so
        // nothing is compared.
        if (!c.relies) continue;
        EXPECT_EQ(call.path, c.path);
        EXPECT_EQ(call.line, c.line_number);
        EXPECT_EQ(call.function, c.function);
    }
}

// "word w" is false here because a typedef name is judged by the compiler probe, not by words;
// "_Complex float" and any '*', '[' or '(' also give false.
TEST(IsPromotedDeclaration, NarrowScalarsOnly) {
    const struct {
        const char* declaration;
        bool promoted;
    } cases[] = {
        {"char c", true},          {"short int s", true},       {"short unsigned int u", true},
        {"float f", true},         {"const signed char c", true}, {"_Bool b", true},
        {"int i", false},          {"double d", false},         {"char *p", false},
        {"float a[3]", false},     {"char (*f)()", false},      {"_Complex float z", false},
        {"long int n", false},     {"word w", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_promoted_declaration(c.declaration), c.promoted) << c.declaration;
}

}  // namespace
