// The string-keyed tables that hold everything learned from the compiler:
// one of files (absolute file name -> SourceFile) and one of functions
// (function name -> chain of DeclRecords). Entries are never removed.
#pragma once

#include "support/hash_index.h"

struct SourceFile;
struct DeclRecord;

inline constexpr int table_size = 512;
inline constexpr int hash_mask = 511;

struct NameEntry {
    NameEntry* next;  // next entry of the same slot
    char* key;        // own copy of the name; null marks an empty slot
    union {
        SourceFile* file;        // file_table: the file's record
        DeclRecord* first_decl;  // function_table: head of the function's chain, or null
    };
};

struct NameTable {
    // The slots and their chains fix the visiting order, and with it the order
    // of files and messages.
    // Every slot starts empty, wherever the table lives.
    NameEntry slots[table_size] = {};
    // The last entry of each slot's chain, where the next one is appended.
    NameEntry* tails[table_size] = {};
    // Entries by the hash of their keys, so that a lookup stays constant-time
    // however long a chain grows.
    HashIndex<NameEntry> index;
};

// The slot of a key: the sum of its bytes, each taken as signed, masked.
int slot_of(const char* key);

// The entry whose key equals key, created (with a copy of key and a null
// value) at the tail of its slot's chain when there is none.
NameEntry* lookup_or_add(NameTable& table, const char* key);

// The entry whose key equals key, or null.
NameEntry* find_entry(NameTable& table, const char* key);

// Calls visit for every entry, slot by slot, each chain in order.
template <typename Visit>
void visit_entries(NameTable& table, Visit&& visit) {
    for (NameEntry& slot : table.slots) {
        if (!slot.key) continue;
        for (NameEntry* entry = &slot; entry; entry = entry->next) visit(entry);
    }
}
