#include "editing/unified_diff.h"

#include <gtest/gtest.h>

TEST(UnifiedDiff, Table) {
    struct Case {
        const char* old_text;
        const char* new_text;
        // The whole expected output, headers included, or empty when the texts are equal.
        const char* diff;
    } cases[] = {
        {"a\n", "a\n", ""},
        {"a\nb\nc\n", "a\nx\nc\n", "--- a/f.c\n+++ b/f.c\n@@ -1,3 +1,3 @@\n a\n-b\n+x\n c\n"},
        {"", "a\n", "--- a/f.c\n+++ b/f.c\n@@ -0,0 +1,1 @@\n+a\n"},
        {"a\nb", "a\nc", "--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of file\n"},
        // Changes more than six lines apart make two hunks, closer ones one.
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", "x\n2\n3\n4\n5\n6\n7\n8\ny\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+y\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n", "x\n2\n3\n4\n5\n6\n7\ny\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1,8 +1,8 @@\n-1\n+x\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+y\n"},
        {"a\nb\nc\n", "a\nc\n", "--- a/f.c\n+++ b/f.c\n@@ -1,3 +1,2 @@\n a\n-b\n c\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(unified_diff("f.c", c.old_text, c.new_text), c.diff) << c.old_text;
}
