/*
 * Checks the name table: slot sums with bytes at or above 128 taken as negative, reuse of entries
 * for equal keys, chains in creation order, and visiting in slot order. The tables are static, so
 * they start zeroed and outlive each test. The shared visited vector is cleared before each visit.
 */
#include "listing/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> visited;

void record_visit(NameEntry* entry) { visited.push_back(entry->key); }

TEST(NameTable, SlotIsTheSignedByteSumMasked) {
    EXPECT_EQ(slot_of(""), 0);
    // 97 + 98 = 195, below the mask.
    EXPECT_EQ(slot_of("ab"), ('a' + 'b') & 511);
    EXPECT_EQ(slot_of("ab"), slot_of("ba"));
    // Bytes of 128 and more count as negative values.
    EXPECT_EQ(slot_of("\xff"), -1 & 511);
    // -128 twice is -256, and -256 & 511 is 256.
    EXPECT_EQ(slot_of("\x80\x80"), -256 & 511);
}

TEST(NameTable, ChainsKeepCreationOrderAndVisitInSlotOrder) {
    static NameTable table;
    NameEntry* ab = lookup_or_add(table, "ab");
    NameEntry* ba = lookup_or_add(table, "ba");
    NameEntry* a = lookup_or_add(table, "a");
    NameEntry* empty = lookup_or_add(table, "");
    EXPECT_EQ(ab, &table.slots[slot_of("ab")]);
    EXPECT_EQ(ab->next, ba);
    EXPECT_EQ(lookup_or_add(table, "ba"), ba);
    // The same text in another buffer finds the same entry, because keys are compared by content.
    EXPECT_EQ(lookup_or_add(table, std::string("ab").c_str()), ab);
    // A new entry's value is null; first_decl and file share the union's storage.
    EXPECT_EQ(ab->first_decl, nullptr);
    EXPECT_EQ(empty, &table.slots[0]);

    visited.clear();
    visit_entries(table, record_visit);
    // "" is slot 0, "a" slot 97, "ab" and "ba" slot 195.
    EXPECT_EQ(visited, (std::vector<std::string>{"", "a", "ab", "ba"}));
    (void)a;
}

TEST(NameTable, LongChainsStayFindable) {
    static NameTable table;
    std::vector<NameEntry*> entries;
    // Anagrams share a slot: all permutations of a long word land together.
    std::string word = "abcdefg";
    do {
        entries.push_back(lookup_or_add(table, word.c_str()));
    } while (std::next_permutation(word.begin(), word.end()));
    word = "abcdefg";
    size_t i = 0;
    do {
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(lookup_or_add(table, word.c_str()), entries[i++]);
    } while (std::next_permutation(word.begin(), word.end()));
    visited.clear();
    visit_entries(table, record_visit);
    ASSERT_EQ(visited.size(), entries.size());
    EXPECT_EQ(visited.front(), "abcdefg");
    EXPECT_EQ(visited.back(), "gfedcba");
}

}  // namespace
