// Reads and writes that survive interrupted system calls.
#pragma once

#include <cstddef>
#include <string>

// Reads up to count bytes; returns the number read (less only at end of file)
// or the negative result of the failing read.
long read_fully(int fd, char* buffer, size_t count);

// Writes all bytes. Returns 0, or the error number of the failing write (a
// write that moves nothing counts as ENOSPC); the rest is then not written.
int write_fully(int fd, const char* buffer, size_t count);

// Reads what is left of the open file fd, to its end, into *content.
// Returns 0, or the error number of the step that failed.
int read_to_end(int fd, std::string* content);

// Reads the file named path, to its end, into *content. Returns 0, or the
// error number of the step that failed.
int read_whole_file(const char* path, std::string* content);
