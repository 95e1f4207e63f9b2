#include "support/memory.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/diagnostics.h"

// The program's own operator new and delete: a failed request ends the
// process through out_of_memory with its size, which a new-handler would
// not know. delete must pair with them, since the blocks come from malloc.
void* operator new(size_t size) { return alloc_or_exit(size); }
void* operator new[](size_t size) { return alloc_or_exit(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return alloc_or_exit(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return alloc_or_exit(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }

void* alloc_or_exit(size_t size) {
    if (size == 0) size = 1;
    void* block = malloc(size);
    if (!block) out_of_memory(size);
    return block;
}

void* realloc_or_exit(void* block, size_t size) {
    if (size == 0) size = 1;
    void* resized = realloc(block, size);
    if (!resized) out_of_memory(size);
    return resized;
}

void out_of_memory(size_t size) {
    // The heap obtained so far, both from the program break and from mappings.
    struct mallinfo2 heap = mallinfo2();
    unsigned long obtained = heap.arena + heap.hblkhd;
    fprintf(stderr, "\n%s: Cannot allocate %lu bytes after allocating %lu bytes\n",
            program_name(), static_cast<unsigned long>(size), obtained);
    exit(1);
}

char* dup_string(const char* text) { return dup_prefix(text, strlen(text)); }

char* dup_prefix(const char* text, size_t count) {
    char* copy = static_cast<char*>(alloc_or_exit(count + 1));
    size_t length = strnlen(text, count);
    memcpy(copy, text, length);
    memset(copy + length, '\0', count + 1 - length);
    return copy;
}

char* join_strings(std::initializer_list<const char*> texts) {
    size_t length = 0;
    for (const char* text : texts) length += strlen(text);
    char* joined = static_cast<char*>(alloc_or_exit(length + 1));
    char* end = joined;
    for (const char* text : texts) end = stpcpy(end, text);
    *end = '\0';
    return joined;
}
