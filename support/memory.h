// Allocation that never comes back empty: when memory runs out the process
// says so and ends with status 1.
#pragma once

#include <cstddef>
#include <initializer_list>

// operator new and new[] are the program's own: they serve a request as
// alloc_or_exit does, so that a failure names the size asked for.

// A block of at least one byte; a request of 0 is served as 1.
void* alloc_or_exit(size_t size);

// The block resized to size (0 served as 1); a null block means a fresh one.
void* realloc_or_exit(void* block, size_t size);

// Prints "Cannot allocate SIZE bytes after allocating N bytes" and exits with 1.
[[noreturn]] void out_of_memory(size_t size);

// A fresh copy of text.
char* dup_string(const char* text);

// A fresh text of count characters: the first count characters of text, padded
// with NULs when text is shorter.
char* dup_prefix(const char* text, size_t count);

// A fresh text holding all the given texts one after the other.
char* join_strings(std::initializer_list<const char*> texts);
