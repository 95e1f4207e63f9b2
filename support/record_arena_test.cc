#include "support/record_arena.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A release gives back whole blocks carved since the mark: the next record
// goes where the first one after the mark went, and what was filed before
// the mark is untouched.
TEST(RecordArena, ReleaseGivesBackTheBlocksCarvedSinceTheMark) {
    char* kept = arena_copy("kept", 4);
    ArenaMark mark = arena_mark();
    char* first = arena_copy("first", 5);
    // Several blocks' worth of records.
    for (int i = 0; i < 10000; i++) memset(arena_alloc(1000), 'x', 1000);
    arena_release(mark);
    EXPECT_EQ(arena_copy("again", 5), first);
    EXPECT_STREQ(kept, "kept");
    EXPECT_STREQ(first, "again");
}

}  // namespace
