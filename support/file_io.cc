#include "support/file_io.h"

#include <unistd.h>

#include <cerrno>

#include "support/diagnostics.h"
#include "support/paths.h"
#include "run/settings.h"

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

bool write_fully(int fd, const char* buffer, size_t count, const char* file_name) {
    while (count > 0) {
        ssize_t put = write(fd, buffer, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that moves nothing without an error would loop for ever;
            // it is a failure like any other.
            if (put == 0) errno = ENOSPC;
            report("%s: error writing file `%s': %s\n", program_name, shorten_name(file_name),
                   error_text(errno));
            return false;
        }
        buffer += put;
        count -= put;
    }
    return true;
}
