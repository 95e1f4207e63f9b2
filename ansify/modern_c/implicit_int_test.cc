#include "ansify/modern_c/implicit_int.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// GCC's warnings, in the C locale and in a UTF-8 one.
TEST(ImplicitInt, WarningsNameTheDeclarators) {
    const std::string messages =
        "/src/a.c:1:8: warning: type defaults to 'int' in declaration of 'count' "
        "[-Wimplicit-int]\n"
        "/src/a.c:4:1: warning: return type defaults to 'int' [-Wimplicit-int]\n"
        "/src/a.c:4:1: warning: type of 'b' defaults to 'int' [-Wimplicit-int]\n"
        "inc/h.h:7:18: warning: type defaults to \xE2\x80\x98int\xE2\x80\x99 in declaration of "
        "\xE2\x80\x98i\xE2\x80\x99 [-Wimplicit-int]\n"
        "/src/a.c:1:8: warning: type defaults to 'int' in declaration of 'count' "
        "[-Wimplicit-int]\n";
    auto ints = implicit_ints_in(messages, "/work");
    ASSERT_EQ(ints.size(), 2u);
    ASSERT_EQ(ints["/src/a.c"].size(), 1u);
    EXPECT_EQ(ints["/src/a.c"][0].line, 1);
    EXPECT_EQ(ints["/src/a.c"][0].column, 8);
    EXPECT_EQ(ints["/src/a.c"][0].name, "count");
    ASSERT_EQ(ints["/work/inc/h.h"].size(), 1u);
    EXPECT_EQ(ints["/work/inc/h.h"][0].name, "i");
    EXPECT_EQ(ints["/work/inc/h.h"][0].column, 18);
}

// Where "int " goes: after the storage class and qualifiers (or a macro of
// them), before the pointer marks; the compiler's columns count a tab to
// the next stop.
TEST(ImplicitInt, TheIntGoesAfterTheStorageClass) {
    const struct {
        const char* text;
        ImplicitInt implicit;
        const char* after;  // the text from the place of "int ", or null: none
    } cases[] = {
        {"static count;\n", {1, 8, "count"}, "count;\n"},
        {"extern *ptr;\n", {1, 9, "ptr"}, "*ptr;\n"},
        {"{\n\tregister i, j;\n", {2, 18, "i"}, "i, j;\n"},
        {"{\n\tregister i, j;\n", {2, 21, "j"}, nullptr},
        {"int g(register n) { return n; }\n", {1, 16, "n"}, "n) { return n; }\n"},
        {"f(a) register a; {", {1, 15, "a"}, "a; {"},
        {"int x; static const k = 3;\n", {1, 21, "k"}, "k = 3;\n"},
        {"int f() { return count; }\n", {1, 18, "count"}, nullptr},
        {"{\n\treg c;\n", {2, 13, "c"}, "c;\n"},
        {"LOCAL *p;\n", {1, 8, "p"}, "*p;\n"},
        {"TYPE x;\n", {1, 6, "x"}, nullptr},
    };
    const std::unordered_set<std::string> typeless = {"reg", "LOCAL"};
    for (const auto& c : cases) {
        std::string text = std::string(" ") + c.text;
        const char* begin = text.data() + 1;
        size_t offset = int_offset(begin, text.data() + text.size(), c.implicit, typeless);
        if (!c.after) {
            EXPECT_EQ(offset, std::string::npos) << c.text;
            continue;
        }
        ASSERT_NE(offset, std::string::npos) << c.text;
        EXPECT_EQ(std::string(begin + offset), c.after) << c.text;
    }
}

}  // namespace
