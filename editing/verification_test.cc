#include "editing/verification.h"

#include <gtest/gtest.h>

TEST(SameDeclaredType, Table) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"extern int count (/* ??? */);", "extern int count (FILE *, char *);", true},
        {"extern int count (int);", "extern int count (int);", true},
        {"extern int count (int);", "extern int count (long int);", false},
        {"extern int count (int);", "extern long int count (int);", false},
        {"extern int (*f (/* ??? */)) (/* ??? */);", "extern int (*f (int)) (/* ??? */);", true},
        {"extern int (*f (int)) (char);", "extern int (*f (int)) (int);", false},
        {"extern int (*f (int)) (char);", "extern int (*f (int));", false},
        {"extern int countx (int);", "extern int count (int);", false},
    };
    // The name passed is picked from fixed positions of the texts: a '*' at a[12] marks the cases
    // that return a function pointer, named f.
    for (const Case& c : cases)
        EXPECT_EQ(same_declared_type(c.b[11] == 'x' ? "countx" : (c.a[12] == '*' ? "f" : "count"), c.a, c.b), c.same)
            << c.a << " / " << c.b;
}
