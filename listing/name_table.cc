/*
 * slot_of gives each key a fixed slot, and the slots fix the order in which entries are visited.
 * An index over a hash of the whole key finds entries however long a chain grows. lookup_or_add
 * fills a slot's inline entry first, then appends heap entries through the slot's tail pointer.
 */
#include "listing/name_table.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "support/memory.h"

int slot_of(const char* key) {
    // Unsigned arithmetic wraps like the signed sum would, without overflow.
    uint32_t sum = 0;
    // Each byte counts as signed: "\xff" adds -1, giving 0xffffffff, which masks to 511.
    for (const char* p = key; *p; p++) sum += static_cast<uint32_t>(static_cast<signed char>(*p));
    return static_cast<int>(sum & hash_mask);
}

static uint64_t hash_of(const char* key) {
    return mix_hash(std::hash<std::string_view>()(key));
}

static NameEntry* find_hashed(const NameTable& table, const char* key, uint64_t hash) {
    // Different keys can share a hash, so the keys themselves are compared.
    return table.index.find(hash,
                            [key](const NameEntry* entry) { return strcmp(entry->key, key) == 0; });
}

NameEntry* find_entry(NameTable& table, const char* key) {
    return find_hashed(table, key, hash_of(key));
}

NameEntry* lookup_or_add(NameTable& table, const char* key) {
    uint64_t hash = hash_of(key);
    if (NameEntry* found = find_hashed(table, key, hash)) return found;

    int slot = slot_of(key);
    NameEntry* entry = &table.slots[slot];
    // A non-null key marks the slot as used. Even "" gets a non-null copy, so slot 0 then counts
    // as taken.
    if (entry->key) {
        entry = new NameEntry();
        // tails[slot] is set whenever the slot gets an entry, so it is non-null here.
        table.tails[slot]->next = entry;
    }
    entry->next = nullptr;
    // The table keeps its own copy, so the caller's buffer may go away.
    entry->key = dup_string(key);
    entry->file = nullptr;
    table.tails[slot] = entry;
    table.index.insert(hash, entry);
    return entry;
}
