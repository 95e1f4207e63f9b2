#include "support/record_arena.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "support/memory.h"

namespace {

const size_t huge_page = size_t{2} << 20;
const size_t block_size = huge_page;
const size_t alignment = alignof(std::max_align_t);

// Each block begins with the address of the block carved before it, so
// that a release can give back every block carved since its mark.
const size_t block_header = (sizeof(char*) + alignment - 1) / alignment * alignment;

char* block = nullptr;     // the block being carved
size_t used = block_size;  // bytes of it given out; a full block at the start

}  // namespace

void* alloc_huge(size_t size) {
    // A smaller block would waste most of a huge page.
    if (size < huge_page) return alloc_or_exit(size);
    size_t rounded = (size + huge_page - 1) / huge_page * huge_page;
    void* memory = aligned_alloc(huge_page, rounded);
    if (!memory) out_of_memory(rounded);
    // Only a hint: where huge pages are not to be had, small ones serve.
    (void)madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void* arena_alloc(size_t size) {
    size = (size + alignment - 1) / alignment * alignment;
    if (size > block_size / 4) return alloc_or_exit(size);
    if (block_size - used < size) {
        char* previous = block;
        block = static_cast<char*>(alloc_huge(block_size));
        memcpy(block, &previous, sizeof previous);
        used = block_header;
    }
    void* memory = block + used;
    used += size;
    return memory;
}

char* arena_copy(const char* text, size_t length) {
    char* copy = static_cast<char*>(arena_alloc(length + 1));
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

ArenaMark arena_mark() {
    return {block, used};
}

void arena_release(ArenaMark mark) {
    while (block != mark.block) {
        char* previous;
        memcpy(&previous, block, sizeof previous);
        free(block);
        block = previous;
    }
    used = mark.used;
}
