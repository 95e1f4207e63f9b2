#include "support/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/temporary_files.h"

namespace {

// The outcome of one try at a directory's lock.
enum class Try { locked, again, not_writable, busy, failed };

// True for the errors of a lock file that cannot be made because its
// directory does not exist or this user may not write in it.
bool no_files_here(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT ||
           error == ENOTDIR;
}

// Takes the flock of fd, waiting (after saying so once) unless no_wait.
Try take_flock(int fd, const std::string& directory, bool no_wait, bool* said) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Try::locked;
    if (errno != EWOULDBLOCK) return Try::failed;
    if (no_wait) return Try::busy;
    if (!*said) note("waiting for another run in `%s' to end\n", shorten_name(directory.c_str()));
    *said = true;
    int result;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0 ? Try::locked : Try::failed;
}

// One try at the lock of directory. The lock holds only while the file
// locked is still the one the name gives: a run that ends removes its lock
// file, and one that waited for it must then lock the new one.
Try try_lock(const std::string& directory, bool no_wait, bool* said) {
    std::string path = directory + (directory.ends_with('/') ? "" : "/") + lock_file_name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (no_files_here(errno)) return Try::not_writable;
        error("can't open lock file `%s': %s\n", shorten_name(path.c_str()), error_text(errno));
        return Try::failed;
    }
    Try result = take_flock(fd, directory, no_wait, said);
    if (result == Try::failed)
        error("can't lock `%s': %s\n", shorten_name(path.c_str()), error_text(errno));
    struct stat held, named;
    if (result == Try::locked) {
        if (fstat(fd, &held) != 0) {
            error("can't get status of `%s': %s\n", shorten_name(path.c_str()), error_text(errno));
            result = Try::failed;
        } else if (lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
                   named.st_dev != held.st_dev) {
            result = Try::again;
        }
    }
    if (result != Try::locked) {
        // Only locked, never written: a failing close loses nothing.
        (void)close(fd);
        return result;
    }
    // Removed when the run ends, while the lock is still held; the
    // descriptor stays open, and the lock with it, until the process ends.
    register_temporary(path);
    return Try::locked;
}

}  // namespace

bool lock_directories(std::vector<std::string> directories, bool no_wait) {
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
    for (const std::string& directory : directories) {
        bool said = false;
        Try result;
        while ((result = try_lock(directory, no_wait, &said)) == Try::again) {
        }
        if (result == Try::busy) {
            error("another run is converting files in `%s'; nothing converted\n",
                  shorten_name(directory.c_str()));
            return false;
        }
        if (result == Try::failed) return false;
    }
    return true;
}
