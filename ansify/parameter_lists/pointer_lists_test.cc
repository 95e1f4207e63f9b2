/*
 * Checks two finders of function-pointer parameter lists. empty_pointer_lists scans source text
 * and reports each named pointer whose list is empty, giving its name, the offsets of both
 * parentheses, its line and whether a typedef declares it. listed_pointer_list returns the text
 * inside the list of a named pointer within a listed declaration.
 */
#include "ansify/parameter_lists/pointer_lists.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PointerLists, EmptyListsOfPointersAreFound) {
    const std::string text =
        "double (*fun)();\n"
        "typedef int ( * cmp_t ) ( );\n"
        "int (*pick(n))() int n; { int (*local)() = 0; }\n"
        "x = (int (*)()) 0; int (*full)(int);\n";
    std::vector<EmptyPointerList> lists =
        empty_pointer_lists(text.data(), text.data() + text.size());
    // pick declares a function, the cast names nothing and full's list holds int, so only three
    // are reported.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].name, "fun");
    // open and close are the offsets of both parentheses, so the list spans close - open + 1
    // characters.
    EXPECT_EQ(text.substr(lists[0].open, lists[0].close - lists[0].open + 1), "()");
    EXPECT_FALSE(lists[0].in_typedef);
    // A typedef's list is found, and marked: its pointers have other names.
    EXPECT_EQ(lists[1].name, "cmp_t");
    EXPECT_EQ(text.substr(lists[1].open, lists[1].close - lists[1].open + 1), "( )");
    EXPECT_TRUE(lists[1].in_typedef);
    EXPECT_EQ(lists[2].name, "local");
    // Lines count from 1, and local sits on the third line of text.
    EXPECT_EQ(lists[2].line, 3);
    EXPECT_FALSE(lists[2].in_typedef);
}

TEST(PointerLists, ListsOfListedPointers) {
    const struct {
        const char* listed;
        const char* name;
        const char* list;
    } cases[] = {
        {"int (*cmp) (char *, char *)", "cmp", "char *, char *"},
        {"int ( * cmp )(int)", "cmp", "int"},
        {"int (*cmp) (/* ??? */)", "cmp", ""},
        {"int (*other) (int)", "cmp", ""},
        {"int *cmp", "cmp", ""},
        {"char *s, int (*cmp) (int (*) (int), long int), int n", "cmp", "int (*) (int), long int"},
    };
    // An absent name, a plain pointer or a comment-only list gives empty text. In the last case
    // the commas inside the nested pointer's list stay within cmp's list.
    for (const auto& c : cases) EXPECT_EQ(listed_pointer_list(c.listed, c.name), c.list) << c.listed;
}

}  // namespace
