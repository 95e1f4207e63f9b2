/*
 * Reads whole files into strings, and replaces a file's content by writing a temporary file beside
 * it and renaming it over the original, so a reader sees either the old content or the new. The
 * replace path reports each failure under program_name and removes its temporary file. The read
 * path reports nothing and returns an error number.
 */
#include "cdrv/file_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "run/settings.h"

namespace {

// Reports the failed operation with the error number saved by the caller.
bool fail(const char* what, const char* path, int error) {
    // Always returns false, so a caller can chain it as `step == 0 || fail(...)`.
    report("%s: can't %s `%s': %s\n", program_name, what, path, error_text(error));
    return false;
}

}  // namespace

int read_file_content(const char* path, std::string* content) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return errno;
    int error = 0;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else {
        // The buffer is sized from fstat. A file that shrinks while it is read gives a short read
        // and EIO, and bytes added after fstat are not read.
        content->assign(static_cast<size_t>(status.st_size), '\0');
        long got = read_fully(fd, content->data(), content->size());
        if (got < 0) error = errno;
        if (got >= 0 && got != static_cast<long>(content->size())) error = EIO;
    }
    // A failed close is returned only when nothing failed before it, so the first error wins.
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}

bool replace_file_content(const char* path, std::string_view content) {
    struct stat status;
    if (stat(path, &status) != 0) return fail("get status of", path, errno);

    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return fail("create a temporary file for", path, errno);

    // The mode is masked to its permission, setuid, setgid and sticky bits. After the first
    // failure the later steps are skipped, but close still runs.
    bool written = fchmod(fd, status.st_mode & 07777) == 0 ||
                   fail("set the mode of a temporary file for", path, errno);
    // write_fully reports its own failure.
    written = written && write_fully(fd, content.data(), content.size(), temporary.c_str());
    if (close(fd) != 0 && written) written = fail("close the temporary file for", path, errno);
    if (written && rename(temporary.c_str(), path) != 0) written = fail("replace", path, errno);
    // The temporary file is unlinked only on failure; on success the rename has already taken its
    // name.
    if (!written && unlink(temporary.c_str()) != 0)
        report("%s: can't remove `%s': %s\n", program_name, temporary.c_str(), error_text(errno));
    return written;
}
