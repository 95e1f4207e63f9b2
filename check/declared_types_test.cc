/*
 * Checks same_declared_type on a table of declarator pairs, and changed_types on old and new type
 * maps, with and without made_void.
 */
#include "check/declared_types.h"

#include <gtest/gtest.h>

TEST(SameDeclaredType, Table) {
    struct Case {
        const char* function;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"count", "extern int count (/* ??? */);", "extern int count (FILE *, char *);", true},
        {"count", "extern int count (int);", "extern int count (int);", true},
        {"count", "extern int count (int);", "extern int count (long int);", false},
        {"count", "extern int count (int);", "extern long int count (int);", false},
        {"f", "extern int (*f (/* ??? */)) (/* ??? */);", "extern int (*f (int)) (/* ??? */);",
         true},
        {"f", "extern int (*f (int)) (char);", "extern int (*f (int)) (int);", false},
        {"f", "extern int (*f (int)) (char);", "extern int (*f (int));", false},
        {"count", "extern int countx (int);", "extern int count (int);", false},
        {"count", "extern int count (int (*cmp) (const void *), long int);",
         "extern int count (int (*cmp) (/* ??? */), long int);", true},
        {"count", "extern int count (int (*cmp) (const void *), long int);",
         "extern int count (int (*cmp) (/* ??? */), int);", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_declared_type(c.function, c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ChangedTypes, KeepsTypesAsideFromPrototypes) {
    TextTypes before = {
        {"f", {{"extern int f (int a);"}, {"extern int f (/* ??? */);"}}},
        {"g", {{}, {"extern long int g (char *);"}}},
        {"h", {{"static void h (void);"}, {}}},
    };
    // f's declaration gains a prototype, g's loses one, h is unchanged and inserted exists only in
    // the new map, so none is reported.
    TextTypes same = {
        {"f", {{"extern int f (int a);"}, {"extern int f (int);"}}},
        {"g", {{}, {"extern long int g (/* ??? */);"}}},
        {"h", {{"static void h (void);"}, {}}},
        {"inserted", {{}, {"extern int inserted (int);"}}},
    };
    EXPECT_TRUE(changed_types(before, same, nullptr).empty());
    // f's definition changes a parameter's type, g's return type changes and h is gone; the
    // changes follow the map's order of functions.
    TextTypes changed = {
        {"f", {{"extern int f (long int a);"}, {"extern int f (int);"}}},
        {"g", {{}, {"extern int g (char *);"}}},
    };
    std::vector<TypeChange> changes = changed_types(before, changed, nullptr);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].function, "f");
    EXPECT_EQ(changes[0].cause, "would be declared `extern int f (long int a);'");
    EXPECT_EQ(changes[1].function, "g");
    EXPECT_EQ(changes[2].function, "h");
    EXPECT_EQ(changes[2].cause, "is no longer declared");
}

// A function the run makes void may turn from int to void, and only that.
TEST(ChangedTypes, MadeVoidMayReturnVoid) {
    TextTypes before = {
        {"done", {{"extern int done (void);"}, {"extern int done (/* ??? */);"}}},
        {"other", {{"extern int other (void);"}, {}}},
    };
    TextTypes after = {
        {"done", {{"extern void done (void);"}, {"extern void done (void);"}}},
        {"other", {{"extern void other (void);"}, {}}},
    };
    const VoidReturns made_void = {"done"};
    std::vector<TypeChange> changes = changed_types(before, after, &made_void);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].function, "other");
    // Without made_void, the void definitions of both functions are reported.
    EXPECT_EQ(changed_types(before, after, nullptr).size(), 2u);
}
