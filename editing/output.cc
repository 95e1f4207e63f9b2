/*
 * Holds the output buffer and the copy position as globals shared by every conversion of the file
 * being edited. start_output allocates the buffer after the clean copy is set, emit_bytes and
 * emit_text append and grow it by doubling, emit_through copies old text from just after
 * clean_mark, and remember_positions and rewind_positions let a conversion's output be thrown
 * away.
 */
#include "editing/output.h"

#include <cstdlib>
#include <cstring>

#include "support/memory.h"

const char* orig_begin = nullptr;
const char* orig_end = nullptr;
const char* clean_mark = nullptr;
char* out_begin = nullptr;
char* out_limit = nullptr;
char* out_last = nullptr;
const char* saved_clean_mark = nullptr;
char* saved_out_last = nullptr;

// The output block starts one byte before out_begin, so that out_begin - 1
// (the empty output) is a position inside it.
static char* out_block() { return out_begin - 1; }

void start_output(size_t capacity) {
    release_output();
    // Doubling needs something to double.
    if (capacity < 2) capacity = 2;
    // Three bytes beyond capacity: one before out_begin and spare room at the end.
    char* block = static_cast<char*>(alloc_or_exit(capacity + 3));
    out_begin = block + 1;
    out_limit = out_begin + capacity - 1;
    out_last = out_begin - 1;
    clean_mark = clean_begin - 1;
    saved_clean_mark = clean_mark;
    saved_out_last = out_last;
}

void release_output() {
    if (!out_begin) return;
    free(out_block());
    out_begin = out_limit = out_last = saved_out_last = nullptr;
}

size_t emit_bytes(const char* bytes, size_t count) {
    size_t used = out_last + 1 - out_begin;
    size_t capacity = out_limit - out_begin;
    // At least one free byte always stays; with capacity 2, used 0 and count 3 the capacity
    // doubles to 4, then to 8.
    if (used + count + 1 >= capacity) {
        while (used + count + 1 >= capacity) capacity *= 2;
        // realloc may move the block, so the saved end is kept as an offset and rebuilt
        // afterwards.
        size_t saved = saved_out_last + 1 - out_begin;
        char* block = static_cast<char*>(realloc_or_exit(out_block(), capacity + 1));
        out_begin = block + 1;
        out_last = out_begin + used - 1;
        out_limit = out_begin + capacity;
        saved_out_last = out_begin + saved - 1;
    }
    memcpy(out_last + 1, bytes, count);
    out_last += count;
    return count;
}

void emit_text(const char* text) { emit_bytes(text, strlen(text)); }

void emit_through(const char* position) {
    // A position behind the mark would copy text twice or go backwards.
    if (position < clean_mark) abort();
    if (position == clean_mark) return;
    // Clean-copy positions map to the text by offset: with clean_mark at clean_begin - 1 and
    // position at clean_begin + 2, three bytes are copied from orig_begin[0].
    emit_bytes(orig_begin + (clean_mark + 1 - clean_begin), position - clean_mark);
    clean_mark = position;
}

void remember_positions() {
    saved_clean_mark = clean_mark;
    saved_out_last = out_last;
}

void rewind_positions() {
    // Only the pointers move; the discarded bytes stay in the buffer until they are overwritten.
    clean_mark = saved_clean_mark;
    out_last = saved_out_last;
}
