/*
 * Table-driven tests of the varargs check and the unknown-list rewrite; each failure prints its
 * input text.
 */
#include "ansify/parameter_lists/listed_text.h"

#include <gtest/gtest.h>

namespace {

// The "$va_alist" case expects '$' to be an identifier character, so that occurrence is not whole.
TEST(ListedText, VarargsMarkerStandsAlone) {
    const struct {
        const char* text;
        bool marked;
    } cases[] = {
        {"extern int f (va_alist);", true},
        {"va_alist", true},
        {"extern int f (my_va_alist, va_alist_x, $va_alist);", false},
        {"extern int f (va_alistx, va_alist);", true},
        {"extern int f (int);", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_varargs_marker(c.text), c.marked) << c.text;
}

// Both a whole unknown text and each parenthesised mark inside a longer list become empty.
TEST(ListedText, UnknownListsAreWrittenEmpty) {
    const struct {
        const char* listed;
        const char* written;
    } cases[] = {
        {"/* ??? */", ""},
        {"int (*cmp) (/* ??? */), long int n", "int (*cmp) (), long int n"},
        {"int (*a) (/* ??? */), int (*b) (/* ??? */)", "int (*a) (), int (*b) ()"},
        {"char *s", "char *s"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(writable_list_text(c.listed), c.written) << c.listed;
}

}  // namespace
