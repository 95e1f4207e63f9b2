#include "support/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/file_io.h"
#include "support/text.h"

std::string temporary_name_for(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (is_separator(*p)) base = p + 1;
    return std::string(path, base - path) + "." + base + ".XXXXXX";
}

// The failure of step with error, after the temporary file is removed.
static ReplaceFailure failed(ReplaceStep step, int error, const std::string& temporary) {
    int cleanup_error = unlink(temporary.c_str()) == 0 ? 0 : errno;
    return {step, error, cleanup_error, temporary};
}

// True when path is still the file whose status was expected.
static bool is_unchanged(const char* path, const struct stat& expected) {
    struct stat now;
    return stat(path, &now) == 0 && now.st_dev == expected.st_dev &&
           now.st_ino == expected.st_ino && now.st_size == expected.st_size &&
           now.st_mtim.tv_sec == expected.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == expected.st_mtim.tv_nsec;
}

std::optional<ReplaceFailure> replace_file_atomically(const char* path, std::string_view content,
                                                      mode_t mode, const struct stat* expected) {
    std::string temporary = temporary_name_for(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0) return ReplaceFailure{ReplaceStep::create, errno, 0, temporary};
    ReplaceStep step = ReplaceStep::write;
    int error = write_fully(fd, content.data(), content.size());
    if (!error) {
        step = ReplaceStep::mode;
        if (fchmod(fd, mode & 07777) != 0) error = errno;
    }
    // Only contents that are on the disk may take the place of the old ones.
    if (!error) {
        step = ReplaceStep::sync;
        if (fsync(fd) != 0) error = errno;
    }
    // After a failed close the descriptor is gone either way; the file is
    // being thrown away when an earlier step failed, and loses nothing.
    if (close(fd) != 0 && !error) {
        step = ReplaceStep::close;
        error = errno;
    }
    if (error) return failed(step, error, temporary);
    // Another process may have written the file since it was read: its
    // change would be lost under the new text.
    if (expected && !is_unchanged(path, *expected))
        return failed(ReplaceStep::changed, 0, temporary);
    if (rename(temporary.c_str(), path) != 0) return failed(ReplaceStep::rename, errno, temporary);
    return std::nullopt;
}
