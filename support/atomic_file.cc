#include "support/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/file_io.h"
#include "support/paths.h"
#include "support/temporary_files.h"

// The suffix after the writer's process id, before mkstemp's six letters.
static const char temporary_tag[] = ".tmp-";

// The directory part of path, through its last separator ("" for none).
static std::string directory_part(const char* path) {
    return std::string(path, system_directory_length(path));
}

std::string temporary_name_for(const char* path, pid_t writer) {
    std::string directory = directory_part(path);
    return directory + "." + (path + directory.size()) + "." + std::to_string(writer) +
           temporary_tag + "XXXXXX";
}

// The process id written as digits, or nothing.
static std::optional<pid_t> process_id(std::string_view digits) {
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

std::optional<pid_t> temporary_writer(std::string_view entry, std::string_view base) {
    // ".BASE." PID ".tmp-" and six characters.
    size_t prefix = base.size() + 2;
    size_t tail = strlen(temporary_tag) + 6;
    if (entry.size() < prefix + 1 + tail || entry[0] != '.' ||
        entry.substr(1, base.size()) != base || entry[prefix - 1] != '.' ||
        entry.substr(entry.size() - tail, strlen(temporary_tag)) != temporary_tag)
        return std::nullopt;
    return process_id(entry.substr(prefix, entry.size() - tail - prefix));
}

std::string copy_name_for(const char* path, const char* kind, pid_t writer) {
    std::string directory = directory_part(path);
    return directory + "." + (path + directory.size()) + "." + kind + "." +
           std::to_string(writer) + ".XXXXXX.c";
}

std::optional<pid_t> copy_writer(std::string_view entry, std::string_view base) {
    // ".BASE." KIND "." PID "." six characters ".c", perhaps with "X".
    if (entry.ends_with('X')) entry.remove_suffix(1);
    size_t prefix = base.size() + 2;
    if (entry.size() < prefix || entry[0] != '.' || entry.substr(1, base.size()) != base ||
        entry[prefix - 1] != '.' || !entry.ends_with(".c") || entry.size() < prefix + 9)
        return std::nullopt;
    std::string_view middle = entry.substr(prefix, entry.size() - prefix - 9);
    size_t dot = middle.find('.');
    if (dot == std::string_view::npos || dot == 0 || entry[entry.size() - 9] != '.')
        return std::nullopt;
    return process_id(middle.substr(dot + 1));
}

// The writer's process id in the name of a directory entry that is a
// temporary file (or the driver's private directory) for the listing of a
// copy of the file named base: ".COPYX.PID.tmp-XXXXXX".
static std::optional<pid_t> copy_listing_writer(std::string_view entry, std::string_view base) {
    size_t end = entry.find(".cX.", 1);
    if (entry.empty() || entry[0] != '.' || end == std::string_view::npos) return std::nullopt;
    std::string_view listing = entry.substr(1, end + 2);
    if (!copy_writer(listing, base)) return std::nullopt;
    return temporary_writer(entry, listing);
}

// Removes a private directory a writer left (the files in it, then the
// directory itself).
static void remove_private_directory(const std::string& directory) {
    DIR* listing = opendir(directory.c_str());
    if (!listing) return;
    while (const struct dirent* entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            (void)unlink((directory + "/" + entry->d_name).c_str());
    (void)closedir(listing);
    (void)rmdir(directory.c_str());
}

bool remove_abandoned_temporaries(const char* path) {
    std::string directory = directory_part(path);
    std::string_view base(path + directory.size());
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return false;
    bool found = false;
    // Housekeeping only: a leftover that cannot be removed harms nothing
    // more than it did already, so no failure here is reported.
    while (const struct dirent* entry = readdir(listing)) {
        std::optional<pid_t> writer = temporary_writer(entry->d_name, base);
        if (!writer) writer = copy_writer(entry->d_name, base);
        if (!writer) writer = copy_listing_writer(entry->d_name, base);
        if (!writer || *writer == getpid()) continue;
        if (kill(*writer, 0) == 0 || errno != ESRCH) continue;
        found = true;
        std::string leftover = directory + entry->d_name;
        if (unlink(leftover.c_str()) != 0 && errno == EISDIR) remove_private_directory(leftover);
    }
    (void)closedir(listing);
    return found;
}

// The failure of step with error, after the temporary file is removed.
static ReplaceFailure failed(ReplaceStep step, int error, const std::string& temporary) {
    int cleanup_error = remove_temporary_path(temporary) ? 0 : errno;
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

// Syncs the file open on fd, unless *error tells of an earlier failure, and
// closes it; the first failure goes to *step and *error.
static void sync_and_close(int fd, ReplaceStep* step, int* error) {
    // Only contents that are on the disk may take the place of the old ones.
    if (!*error) {
        *step = ReplaceStep::sync;
        if (fsync(fd) != 0) *error = errno;
    }
    // After a failed close the descriptor is gone either way; the file is
    // being thrown away when an earlier step failed, and loses nothing.
    if (close(fd) != 0 && !*error) {
        *step = ReplaceStep::close;
        *error = errno;
    }
}

std::optional<ReplaceFailure> prepare_replacement(const char* path, std::string_view content,
                                                  mode_t mode, const struct stat* owner,
                                                  PreparedReplacement* prepared) {
    remove_abandoned_temporaries(path);
    std::string temporary;
    int fd = make_temporary_file(temporary_name_for(path, getpid()), 0, &temporary);
    if (fd < 0)
        return ReplaceFailure{ReplaceStep::create, errno, 0,
                              temporary_name_for(path, getpid())};
    ReplaceStep step = ReplaceStep::write;
    int error = write_fully(fd, content.data(), content.size());
    // The file keeps its owner and group where this user may give them;
    // elsewhere it becomes this user's, as any file this user writes, and
    // keeps at least its group when this user belongs to it.
    if (!error && owner && fchown(fd, owner->st_uid, owner->st_gid) != 0) {
        if (errno != EPERM) {
            step = ReplaceStep::mode;
            error = errno;
        } else if (fchown(fd, static_cast<uid_t>(-1), owner->st_gid) != 0) {
            prepared->group_lost = true;
        }
    }
    if (!error) {
        step = ReplaceStep::mode;
        if (fchmod(fd, mode & 07777) != 0) error = errno;
    }
    sync_and_close(fd, &step, &error);
    if (error) return failed(step, error, temporary);
    prepared->temporary = std::move(temporary);
    return std::nullopt;
}

std::optional<ReplaceFailure> commit_replacement(const char* path,
                                                 const PreparedReplacement& prepared,
                                                 const struct stat* expected) {
    // Another process may have written the file since it was read: its
    // change would be lost under the new text.
    if (expected && !is_unchanged(path, *expected))
        return failed(ReplaceStep::changed, 0, prepared.temporary);
    if (rename(prepared.temporary.c_str(), path) != 0)
        return failed(ReplaceStep::rename, errno, prepared.temporary);
    forget_temporary(prepared.temporary);
    return std::nullopt;
}

std::optional<ReplaceFailure> rewrite_in_place(const char* path, std::string_view content,
                                               const struct stat* expected) {
    if (expected && !is_unchanged(path, *expected))
        return ReplaceFailure{ReplaceStep::changed, 0, 0, ""};
    int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ReplaceFailure{ReplaceStep::create, errno, 0, ""};
    ReplaceStep step = ReplaceStep::write;
    int error = write_fully(fd, content.data(), content.size());
    if (!error && ftruncate(fd, static_cast<off_t>(content.size())) != 0) error = errno;
    sync_and_close(fd, &step, &error);
    if (error) return ReplaceFailure{step, error, 0, ""};
    return std::nullopt;
}

int discard_replacement(const PreparedReplacement& prepared) {
    return remove_temporary_path(prepared.temporary) ? 0 : errno;
}

std::optional<ReplaceFailure> replace_file_atomically(const char* path, std::string_view content,
                                                      mode_t mode, const struct stat* expected) {
    PreparedReplacement prepared;
    if (auto failure = prepare_replacement(path, content, mode, expected, &prepared))
        return failure;
    return commit_replacement(path, prepared, expected);
}
