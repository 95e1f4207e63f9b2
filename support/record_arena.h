// Storage for what the listing reader files. Filed records and their texts
// live until the process ends and are never released one by one, so they are
// carved in sequence out of large blocks: no per-record allocation, no
// per-record header, and few page faults (the blocks ask for huge pages).
#pragma once

#include <cstddef>

// size bytes, aligned for any record; never null (out of memory ends the run).
void* arena_alloc(size_t size);

// A NUL-terminated copy of the length characters at text.
char* arena_copy(const char* text, size_t length);

// A position in the arena; arena_release(mark) gives back everything carved
// since arena_mark returned it (but for the rare record too big for a
// block), whole blocks included. Whatever was filed since must be out of use.
struct ArenaMark {
    char* block;
    size_t used;
};
ArenaMark arena_mark();
void arena_release(ArenaMark mark);

// A block of size bytes for a big buffer that is filled at once; from 2 MiB
// on it asks the system for huge pages. Release it with free.
void* alloc_huge(size_t size);
