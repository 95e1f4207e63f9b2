// Reads and writes that survive interrupted system calls.
#pragma once

#include <cstddef>

// Reads up to count bytes; returns the number read (less only at end of file)
// or the negative result of the failing read.
long read_fully(int fd, char* buffer, size_t count);

// Writes all bytes. On failure reports "error writing file" naming file_name
// and returns false; the rest of the buffer is not written.
bool write_fully(int fd, const char* buffer, size_t count, const char* file_name);
