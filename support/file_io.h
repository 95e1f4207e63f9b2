// Reads and writes that survive interrupted system calls.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

// The error number, beyond the system's, for a file that is read only when it
// is a regular file and is not: a FIFO or a device, whose reading could block
// or never end (error_text names it).
inline constexpr int not_regular_file = 0x10000;

// Reads up to count bytes; returns the number read (less only at end of file)
// or the negative result of the failing read.
long read_fully(int fd, char* buffer, size_t count);

// Writes all bytes. Returns 0, or the error number of the failing write (a
// write that moves nothing counts as ENOSPC); the rest is then not written.
int write_fully(int fd, const char* buffer, size_t count);

// Reads what is left of the open file fd, to its end, into *content.
// Returns 0, or the error number of the step that failed.
int read_to_end(int fd, std::string* content);

// Opens path for reading, refusing before any read anything but a regular
// file; with links_refused, a symbolic link at path too. Returns 0 with the
// descriptor in *fd and its status in *status; else the error number,
// not_regular_file for a file refused so (EISDIR for a directory).
int open_regular_file(const char* path, bool links_refused, int* fd, struct stat* status);

// True when the time a is later than the time b, to the nanosecond: a file
// changed within the second after another is newer.
bool is_later(const struct timespec& a, const struct timespec& b);

// Reads the regular file named path (a link is followed), to its end, into
// *content. Returns 0, or the error number of the step that failed.
int read_whole_file(const char* path, std::string* content);
