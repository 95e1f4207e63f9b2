#include "editing/write_phase.h"

#include <grp.h>

#include <cerrno>
#include <optional>
#include <string>

#include "editing/safe_rewrite.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace {

// True when the file has more names than the one the run knows: it is
// written in place, so that every name sees the new text. A save copy that
// a run killed before its rename left as a second name is none of them: it
// must keep the old text.
bool has_other_names(const PendingWrite& write) {
    if (write.status.st_nlink <= 1) return false;
    struct stat save;
    bool saved_as_name = lstat(save_name_of(write.path).c_str(), &save) == 0 &&
                         save.st_dev == write.status.st_dev && save.st_ino == write.status.st_ino;
    return write.status.st_nlink > (saved_as_name ? 2u : 1u);
}

// Removes the prepared versions that will not be renamed.
void discard_all(const std::vector<PreparedReplacement>& prepared) {
    for (const PreparedReplacement& version : prepared)
        if (!version.temporary.empty())
            if (int failure = discard_replacement(version))
                error("can't delete file `%s': %s\n", shorten_name(version.temporary.c_str()),
                      error_text(failure));
}

// Gives each of the first count files its old text back, after a later
// step failed.
void give_back(const std::vector<PendingWrite>& writes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const PendingWrite& write = writes[i];
        std::optional<ReplaceFailure> failure =
            has_other_names(write)
                ? rewrite_in_place(write.contents.c_str(), write.old_text, nullptr)
                : replace_file_atomically(write.contents.c_str(), write.old_text,
                                          write.status.st_mode);
        if (failure) {
            report_replace_failure(write.path, *failure);
            continue;
        }
        note("file `%s' has its old text again\n", shorten_name(write.path));
    }
}

// The name of group id, or its number.
std::string group_name(gid_t id) {
    struct group* entry = getgrgid(id);
    return entry ? entry->gr_name : std::to_string(id);
}

// Says that the file of write got another group than its own.
void warn_group_lost(const PendingWrite& write) {
    note("warning: file `%s' cannot keep its group `%s' (this user is not in it); its new "
         "text has another group\n",
         shorten_name(write.path), group_name(write.status.st_gid).c_str());
}

// Puts the new text of write in place: by the rename of its prepared
// version, or written over the file itself when it has other names.
std::optional<ReplaceFailure> commit(const PendingWrite& write,
                                     const PreparedReplacement& version) {
    if (has_other_names(write))
        return rewrite_in_place(write.contents.c_str(), write.new_text, &write.status);
    return commit_replacement(write.contents.c_str(), version, &write.status);
}

// The order of the commits: the renames first, then the files written in
// place, whose write is not atomic, so that a failure there finds every
// other file already done, to be given back.
std::vector<size_t> commit_order(const std::vector<PendingWrite>& writes) {
    std::vector<size_t> order;
    for (int in_place = 0; in_place < 2; in_place++)
        for (size_t i = 0; i < writes.size(); i++)
            if (has_other_names(writes[i]) == (in_place == 1)) order.push_back(i);
    return order;
}

}  // namespace

std::vector<bool> write_all_or_nothing(const std::vector<PendingWrite>& writes, bool nosave) {
    std::vector<bool> written(writes.size(), false);
    // A file written in place gets a save copy of its own, synced before the
    // write: a second name would see the new text too.
    if (!nosave)
        for (const PendingWrite& write : writes)
            if (!make_save_copy(write.path, write.contents.c_str(), has_other_names(write)))
                return written;
    std::vector<PreparedReplacement> prepared(writes.size());
    for (size_t i = 0; i < writes.size(); i++) {
        const PendingWrite& write = writes[i];
        if (has_other_names(write)) continue;
        std::optional<ReplaceFailure> failure = prepare_replacement(
            write.contents.c_str(), write.new_text, write.status.st_mode, &write.status,
            &prepared[i]);
        if (failure) {
            report_replace_failure(write.path, *failure);
            discard_all(prepared);
            return written;
        }
    }
    std::vector<size_t> order = commit_order(writes);
    for (size_t k = 0; k < order.size(); k++) {
        size_t i = order[k];
        std::optional<ReplaceFailure> failure = commit(writes[i], prepared[i]);
        if (failure) {
            report_replace_failure(writes[i].path, *failure);
            std::vector<PreparedReplacement> rest;
            std::vector<PendingWrite> done;
            for (size_t j = k + 1; j < order.size(); j++) rest.push_back(prepared[order[j]]);
            for (size_t j = 0; j < k; j++) done.push_back(writes[order[j]]);
            discard_all(rest);
            give_back(done, done.size());
            return written;
        }
    }
    for (size_t i = 0; i < writes.size(); i++)
        if (prepared[i].group_lost) warn_group_lost(writes[i]);
    written.assign(writes.size(), true);
    return written;
}
