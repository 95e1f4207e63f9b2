/*
 * Tests the allocators' edge cases: zero-sized requests still give writable bytes, copies and
 * joins terminate and pad as the header says, and running out of memory ends the process with
 * status 1 and a message on standard error. The death tests call open_diagnostics first so that
 * the message carries a known program name.
 */
#include "support/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/diagnostics.h"

namespace {

// Keeps the compiler from leaving out an allocation whose result goes unused.
char* volatile kept;

TEST(Memory, ZeroSizedRequestsGiveUsableBlocks) {
    char* block = static_cast<char*>(alloc_or_exit(0));
    block[0] = 'x';
    // A request of 0 is served as 1 byte, so block[0] stays writable and keeps its 'x' through the
    // resize.
    block = static_cast<char*>(realloc_or_exit(block, 0));
    block[0] = 'y';
    block = static_cast<char*>(realloc_or_exit(block, 4));
    EXPECT_EQ(block[0], 'y');
    free(block);
    char* fresh = static_cast<char*>(realloc_or_exit(nullptr, 3));
    fresh[2] = 'z';
    free(fresh);
}

TEST(Memory, CopiesAndJoins) {
    EXPECT_STREQ(dup_string("abc"), "abc");
    EXPECT_STREQ(dup_string(""), "");
    EXPECT_STREQ(dup_prefix("abcdef", 3), "abc");
    char* padded = dup_prefix("ab", 4);
    // Five bytes for count 4: "ab" copied, then memset fills the remaining 4 + 1 - 2 = 3 bytes
    // with NULs.
    EXPECT_EQ(memcmp(padded, "ab\0\0\0", 5), 0);
    EXPECT_STREQ(join_strings({"c:/src/prog.c", "X"}), "c:/src/prog.cX");
    EXPECT_STREQ(join_strings({"a", "", "b", "cd"}), "abcd");
    EXPECT_STREQ(join_strings({}), "");
}

TEST(MemoryDeathTest, ExhaustionEndsWithStatusOne) {
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            alloc_or_exit(SIZE_MAX / 2);
        },
        testing::ExitedWithCode(1),
        "\nprog: Cannot allocate [0-9]+ bytes after allocating [0-9]+ bytes\n$");
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            realloc_or_exit(nullptr, SIZE_MAX / 2);
        },
        testing::ExitedWithCode(1), "\nprog: Cannot allocate");
}

// AddressSanitizer's malloc ends the process on a huge request itself.
#ifndef __SANITIZE_ADDRESS__
TEST(MemoryDeathTest, OperatorNewFailureEndsWithStatusOneAndNamesTheSize) {
    // The expected size is SIZE_MAX / 4 for a 64-bit size_t, the size new[] was asked for;
    // volatile keeps the compiler from folding the request away.
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            volatile size_t huge = SIZE_MAX / 4;
            kept = new char[huge];
        },
        testing::ExitedWithCode(1), "\nprog: Cannot allocate 4611686018427387903 bytes after");
}
#endif

}  // namespace
