// Replacing a file's contents without ever leaving it half written: the new
// contents go to a temporary file in the same directory, which takes the
// file's name by a rename only once it is wholly on disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// The step of a replacement that failed.
enum class ReplaceStep { create, write, mode, sync, close, changed, rename };

struct ReplaceFailure {
    ReplaceStep step;
    int error;          // its error number
    int cleanup_error;  // of removing the temporary file, or 0
    std::string temporary;  // the temporary file's name
};

// The temporary name for a new version of path written by the process
// writer, as mkstemp takes it: in the same directory, ".NAME.PID.tmp-XXXXXX".
std::string temporary_name_for(const char* path, pid_t writer);

// The writer's process id in the name of a directory entry that is a
// temporary file for the file named base, or nothing for any other entry.
std::optional<pid_t> temporary_writer(std::string_view entry, std::string_view base);

// The name of a temporary copy of path's text for a compile (kind says what
// for), as mkstemps takes it with a suffix of 2: in the same directory,
// ".NAME.KIND.PID.XXXXXX.c", so that the driver takes it for C.
std::string copy_name_for(const char* path, const char* kind, pid_t writer);

// The writer's process id in the name of a directory entry that is such a
// copy for the file named base, or its listing (".c" and "X"), or nothing.
std::optional<pid_t> copy_writer(std::string_view entry, std::string_view base);

// Removes the temporary files, copies and their listings (and the private
// directories the driver makes for those listings) for path left in its
// directory by writers that no longer run (killed before they could clean
// up). True when there was one.
bool remove_abandoned_temporaries(const char* path);

// A new version of a file, written and synced to its temporary file, not
// yet renamed into place.
struct PreparedReplacement {
    std::string temporary;  // the temporary file's name; registered until renamed
    bool group_lost = false;  // the owner's group could not be given to it
};

// Writes content to a fresh temporary file beside path, with the permission
// bits of mode and (where permitted) the owner and group of owner, and syncs
// it; a group that cannot be given sets group_lost. On failure the temporary file is removed and the failed step returned.
std::optional<ReplaceFailure> prepare_replacement(const char* path, std::string_view content,
                                                  mode_t mode, const struct stat* owner,
                                                  PreparedReplacement* prepared);

// Renames the prepared version into place; with expected, only while path
// is still that file. On failure the temporary file is removed.
std::optional<ReplaceFailure> commit_replacement(const char* path,
                                                 const PreparedReplacement& prepared,
                                                 const struct stat* expected);

// Removes a prepared version that is not to be renamed; 0 or the errno.
int discard_replacement(const PreparedReplacement& prepared);

// Writes content over the contents of path itself, in place, and syncs it:
// every name of the file sees the new text, but the write is not atomic. With
// expected, path must still be that file, or the step "changed" fails.
// Returns the failed step, if any.
std::optional<ReplaceFailure> rewrite_in_place(const char* path, std::string_view content,
                                               const struct stat* expected);

// Replaces the contents of path with content, the file getting the
// permission bits of mode. With expected, path must still be that file
// (device, inode, size, modification time) just before the rename, or the
// step "changed" fails. On failure the temporary file is removed, path keeps
// its old contents, and the failed step is returned. Temporary files for
// path that dead writers left are removed first.
std::optional<ReplaceFailure> replace_file_atomically(const char* path, std::string_view content,
                                                      mode_t mode,
                                                      const struct stat* expected = nullptr);
