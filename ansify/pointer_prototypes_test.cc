/*
 * Checks the helpers that recover a parameter list for a function pointer declared with an empty
 * one. Each table pairs an input with the exact string expected, and an empty string marks a case
 * the helper declines.
 */
#include "ansify/pointer_prototypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested parentheses stay in the result, "()" gives empty while "(void)" gives "void", and a type
// that is no function pointer gives empty.
TEST(PointerPrototypes, ListsOfPointerTypes) {
    const struct {
        const char* type;
        const char* parameters;
    } cases[] = {
        {"double (*)(double)", "double"},
        {"int (*)(char *, char *)", "char *, char *"},
        {"int (*)(int (*)(int), long int)", "int (*)(int), long int"},
        {"int (*)()", ""},
        {"int (*)(void)", "void"},
        {"char *", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pointer_parameters(c.type), c.parameters) << c.type;
}

// A function-pointer or array parameter empties the whole result, while an unnamed type and "..."
// pass through unchanged.
TEST(PointerPrototypes, ParametersWithoutTheirNames) {
    const struct {
        const char* list;
        const char* types;
    } cases[] = {
        {"double x", "double"},
        {"char *a, char *b", "char *, char *"},
        {"struct node *p, long int n", "struct node *, long int"},
        {"void", "void"},
        {"const char *fmt, ...", "const char *, ..."},
        {"char *", "char *"},
        {"int (*cmp) (), int n", ""},
        {"int v[]", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(without_names(c.list), c.types) << c.list;
}

TEST(PointerPrototypes, EmptyListsOfPointersAreFound) {
    const std::string text =
        "double (*fun)();\n"
        "typedef int ( * cmp_t ) ( );\n"
        "int (*pick(n))() int n; { int (*local)() = 0; }\n"
        "x = (int (*)()) 0; int (*full)(int);\n";
    std::vector<EmptyPointerList> lists =
        empty_pointer_lists(text.data(), text.data() + text.size());
    // The cast has no name, full's list is not empty, and pick is no "(*name)" declarator, so
    // three of the five are found.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].name, "fun");
    EXPECT_EQ(text.substr(lists[0].open, lists[0].close - lists[0].open + 1), "()");
    EXPECT_FALSE(lists[0].in_typedef);
    // A typedef's list is found, and marked: its pointers have other names.
    EXPECT_EQ(lists[1].name, "cmp_t");
    // open and close are the parentheses themselves, so the inclusive substring keeps the blank
    // between them.
    EXPECT_EQ(text.substr(lists[1].open, lists[1].close - lists[1].open + 1), "( )");
    EXPECT_TRUE(lists[1].in_typedef);
    EXPECT_EQ(lists[2].name, "local");
    EXPECT_EQ(lists[2].line, 3);
    EXPECT_FALSE(lists[2].in_typedef);
}

}  // namespace

// Blanks around the name are allowed; a comment-only list, another name or a plain pointer give
// empty; among several parameters the named one's list is taken with its spacing.
TEST(PointerPrototypes, ListsOfListedPointers) {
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
    for (const auto& c : cases) EXPECT_EQ(listed_pointer_list(c.listed, c.name), c.list) << c.listed;
}
