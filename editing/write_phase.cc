#include "editing/write_phase.h"

#include <cerrno>
#include <optional>

#include "editing/safe_rewrite.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace {

// Removes the prepared versions that will not be renamed.
void discard_all(const std::vector<PreparedReplacement>& prepared) {
    for (const PreparedReplacement& version : prepared)
        if (int failure = discard_replacement(version))
            error("can't delete file `%s': %s\n", shorten_name(version.temporary.c_str()),
                  error_text(failure));
}

// Gives each of the first count files its old text back, after a later
// rename failed.
void give_back(const std::vector<PendingWrite>& writes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const PendingWrite& write = writes[i];
        std::optional<ReplaceFailure> failure =
            replace_file_atomically(write.contents.c_str(), write.old_text, write.status.st_mode);
        if (failure) {
            report_replace_failure(write.path, *failure);
            continue;
        }
        note("file `%s' has its old text again\n", shorten_name(write.path));
    }
}

}  // namespace

std::vector<bool> write_all_or_nothing(const std::vector<PendingWrite>& writes, bool nosave) {
    std::vector<bool> written(writes.size(), false);
    if (!nosave)
        for (const PendingWrite& write : writes)
            if (!make_save_copy(write.path, write.contents.c_str())) return written;
    std::vector<PreparedReplacement> prepared;
    for (const PendingWrite& write : writes) {
        PreparedReplacement version;
        std::optional<ReplaceFailure> failure = prepare_replacement(
            write.contents.c_str(), write.new_text, write.status.st_mode, &write.status, &version);
        if (failure) {
            report_replace_failure(write.path, *failure);
            discard_all(prepared);
            return written;
        }
        prepared.push_back(std::move(version));
    }
    for (size_t i = 0; i < writes.size(); i++) {
        std::optional<ReplaceFailure> failure =
            commit_replacement(writes[i].contents.c_str(), prepared[i], &writes[i].status);
        if (failure) {
            report_replace_failure(writes[i].path, *failure);
            discard_all(std::vector<PreparedReplacement>(prepared.begin() + i + 1, prepared.end()));
            give_back(writes, i);
            return written;
        }
    }
    written.assign(writes.size(), true);
    return written;
}
