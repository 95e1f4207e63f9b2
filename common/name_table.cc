/*
 * Keeps file and function names in two tables. Each table is a fixed array of slots; keys that
 * collide chain behind the slot's own entry, and an index map answers repeated lookups directly.
 */
#include "common/name_table.h"

#include <cstdint>

#include "common/memory.h"

NameTable file_table;
NameTable function_table;

// Sums the key's characters as signed chars and keeps the bits that hash_mask selects; for
// example, "ab" sums to 97 + 98 = 195.
int slot_of(const char* key) {
    // Unsigned arithmetic wraps like the signed sum would, without overflow.
    uint32_t sum = 0;
    for (const char* p = key; *p; p++) sum += static_cast<uint32_t>(static_cast<signed char>(*p));
    return static_cast<int>(sum & hash_mask);
}

NameEntry* lookup_or_add(NameTable& table, const char* key) {
    auto found = table.index.find(key);
    if (found != table.index.end()) return found->second;

    int slot = slot_of(key);
    NameEntry* entry = &table.slots[slot];
    // The slot's own entry takes the first key. A later key with the same slot gets a new entry,
    // linked after the one that tails records for that slot.
    if (entry->key) {
        entry = new NameEntry();
        table.tails[slot]->next = entry;
    }
    entry->next = nullptr;
    entry->key = dup_string(key);
    entry->file = nullptr;
    table.tails[slot] = entry;
    table.index.emplace(entry->key, entry);
    return entry;
}

void visit_entries(NameTable& table, void (*callback)(NameEntry*)) {
    for (NameEntry& slot : table.slots) {
        if (!slot.key) continue;
        for (NameEntry* entry = &slot; entry;) {
            callback(entry);
            entry = entry->next;
        }
    }
}
