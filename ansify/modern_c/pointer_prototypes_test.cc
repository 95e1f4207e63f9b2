/*
 * Checks pointer_parameters and without_names against tables of inputs and expected outputs,
 * naming each failing input in its message. The cases include a pointer with an empty list, a text
 * that is no function pointer type, and a parameter that is itself a function pointer.
 */
#include "ansify/modern_c/pointer_prototypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        {"register int n, char *s", "int, char *"},
        {"int (*cmp) (), int n", ""},
        {"int v[]", ""},
    };
    // One parameter that is not plain, such as a function pointer or an array, empties the whole
    // result, even though the other parameters are plain; "register" is dropped and "..." is kept.
    for (const auto& c : cases) EXPECT_EQ(without_names(c.list), c.types) << c.list;
}

}  // namespace
