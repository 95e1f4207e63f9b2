#include "editing/safe_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/memory.h"
#include "support/paths.h"
#include "run/settings.h"
#include "support/text.h"

char* save_name_of(const char* path) {
    size_t length = strlen(path);
    char* stem = dup_prefix(path, length ? length - 1 : 0);
    char* name = join_strings({stem, save_suffix});
    free(stem);
    return name;
}

// True for the errors of link on a file system that cannot give a file a
// second name.
static bool links_unsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

int copy_to_new_file(const char* from, const char* to) {
    int in = open(from, O_RDONLY);
    if (in < 0) return errno;
    struct stat status;
    if (fstat(in, &status) != 0) {
        int error = errno;
        (void)close(in);
        return error;
    }
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 07777);
    if (out < 0) {
        int error = errno;
        (void)close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        long got = read_fully(in, buffer, sizeof buffer);
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) break;
        for (const char* p = buffer; got > 0;) {
            ssize_t put = write(out, p, got);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                error = put < 0 ? errno : ENOSPC;
                break;
            }
            p += put;
            got -= put;
        }
        if (error) break;
    }
    if (!error && fsync(out) != 0) error = errno;
    if (close(out) != 0 && !error) error = errno;
    // The input was only read: a failing close loses nothing.
    (void)close(in);
    // A partial copy is no save copy.
    if (error) (void)unlink(to);
    return error;
}

bool make_save_copy(const char* path) {
    char* save_name = save_name_of(path);
    bool saved = true;
    // link refuses a taken name, so the test for an earlier save copy and
    // the making of this one are a single step. Where the file system has
    // no second names for a file, an exact copy takes the save name.
    int error = link(path, save_name) == 0 ? 0 : errno;
    if (links_unsupported(error)) error = copy_to_new_file(path, save_name);
    if (error) {
        if (error == EEXIST) {
            if (!opt_quiet)
                report("%s: warning: file `%s' already saved in `%s'\n", program_name,
                       shorten_name(path), shorten_name(save_name));
        } else {
            report("%s: can't link file `%s' to `%s': %s\n", program_name, shorten_name(path),
                   shorten_name(save_name), error_text(error));
            saved = false;
        }
    }
    free(save_name);
    return saved;
}

// A temporary name in the directory of path: ".NAME.XXXXXX" for mkstemp.
static std::string temporary_name_for(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (is_separator(*p)) base = p + 1;
    return std::string(path, base - path) + "." + base + ".XXXXXX";
}

// Closes and removes a temporary file that is not to be used.
static void discard_temporary(int fd, const char* temporary) {
    // The file is being thrown away: a failing close loses nothing.
    if (fd >= 0) (void)close(fd);
    if (unlink(temporary) != 0)
        report("%s: can't delete file `%s': %s\n", program_name, shorten_name(temporary),
               error_text(errno));
}

bool replace_file(const char* path, const char* data, size_t count, mode_t mode) {
    std::string temporary = temporary_name_for(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        report("%s: can't create/open output file `%s': %s\n", program_name, shorten_name(path),
               error_text(errno));
        return false;
    }
    if (!write_fully(fd, data, count, path)) {
        discard_temporary(fd, temporary.c_str());
        return false;
    }
    if (fchmod(fd, mode & 07777) != 0) {
        report("%s: can't change mode of file `%s': %s\n", program_name, shorten_name(path),
               error_text(errno));
        discard_temporary(fd, temporary.c_str());
        return false;
    }
    // Only contents that are on the disk may take the place of the old ones.
    if (fsync(fd) != 0) {
        report("%s: error writing file `%s': %s\n", program_name, shorten_name(path),
               error_text(errno));
        discard_temporary(fd, temporary.c_str());
        return false;
    }
    if (close(fd) != 0) {
        report("%s: error writing file `%s': %s\n", program_name, shorten_name(path),
               error_text(errno));
        // After a failed close the descriptor is gone either way.
        discard_temporary(-1, temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path) != 0) {
        // The old name could not be given up: the file stays as it was.
        report("%s: can't delete file `%s': %s\n", program_name, shorten_name(path),
               error_text(errno));
        discard_temporary(-1, temporary.c_str());
        return false;
    }
    return true;
}
