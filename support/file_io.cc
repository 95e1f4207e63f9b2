#include "support/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

long read_fully(int fd, char* buffer, size_t count) {
    size_t remaining = count;
    while (remaining > 0) {
        ssize_t got = read(fd, buffer, remaining);
        if (got < 0) {
            if (errno == EINTR) continue;
            return got;
        }
        if (got == 0) break;
        buffer += got;
        remaining -= got;
    }
    return static_cast<long>(count - remaining);
}

int write_fully(int fd, const char* buffer, size_t count) {
    while (count > 0) {
        ssize_t put = write(fd, buffer, count);
        if (put < 0 && errno == EINTR) continue;
        // A write that moves nothing without an error would loop for ever;
        // it is a failure like any other.
        if (put == 0) return ENOSPC;
        if (put < 0) return errno;
        buffer += put;
        count -= put;
    }
    return 0;
}

int read_to_end(int fd, std::string* content) {
    struct stat status;
    if (fstat(fd, &status) != 0) return errno;
    // The size is only a first guess: the file is read to its end, so a
    // file that grows meanwhile is read whole.
    size_t capacity = static_cast<size_t>(status.st_size) + 1;
    content->clear();
    for (;;) {
        size_t used = content->size();
        content->resize(capacity);
        long got = read_fully(fd, content->data() + used, capacity - used);
        if (got < 0) {
            content->resize(used);
            return errno;
        }
        content->resize(used + got);
        if (used + got < capacity) return 0;
        capacity *= 2;
    }
}

bool is_later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

int open_regular_file(const char* path, bool links_refused, int* fd, struct stat* status) {
    // Without O_NONBLOCK the open itself would wait for a FIFO's writer.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links_refused ? O_NOFOLLOW : 0);
    int opened = open(path, flags);
    if (opened < 0) return links_refused && errno == ELOOP ? not_regular_file : errno;
    int failure = 0;
    if (fstat(opened, status) != 0) {
        failure = errno;
    } else if (S_ISDIR(status->st_mode)) {
        failure = EISDIR;
    } else if (!S_ISREG(status->st_mode)) {
        failure = not_regular_file;
    } else if (int status_flags = fcntl(opened, F_GETFL); status_flags < 0 ||
               fcntl(opened, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
        failure = errno;
    }
    if (failure) {
        // Nothing was read: a failing close loses nothing.
        (void)close(opened);
        return failure;
    }
    *fd = opened;
    return 0;
}

int read_whole_file(const char* path, std::string* content) {
    // Set on success only; g++ 12 at -O3 cannot see that.
    int fd = -1;
    struct stat status;
    if (int failure = open_regular_file(path, false, &fd, &status)) return failure;
    int error = read_to_end(fd, content);
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}
