/*
 * Sorts each file's deferred edits by line, then applies them to the file's clean text in that
 * order, each as its own conversion. The per-file counter done lets repeated calls with rising
 * line values resume where the last call stopped, so order_deferred_edits must run first.
 */
#include "ansify/modern_c/deferred_edits.h"

#include <algorithm>

#include "editing/edited_file.h"
#include "support/diagnostics.h"

bool edit_starts_at(const EditedFile& file, size_t offset) {
    for (const Replacement& r : file.edits.entries())
        if (r.offset == offset) return true;
    return false;
}

void order_deferred_edits(DeferredEdits& edits) {
    for (auto& [path, file] : edits)
        std::stable_sort(file.edits.begin(), file.edits.end(),
                         [](const DeferredEdit& a, const DeferredEdit& b) {
                             // stable_sort keeps edits with the same line and offset in the order
                             // they were added.
                             return a.line != b.line ? a.line < b.line : a.offset < b.offset;
                         });
}

void write_deferred_edits(EditedFile& file, DeferredEdits& edits, int line) {
    auto found = edits.find(file.path);
    if (found == edits.end()) return;
    FileEdits& pending = found->second;
    bool was_quiet = is_quiet();
    set_quiet(true);
    for (; pending.done < pending.edits.size(); pending.done++) {
        const DeferredEdit& edit = pending.edits[pending.done];
        if (line > 0 && edit.line >= line) break;
        const char* at = file.clean_begin + edit.offset;
        // A skipped edit still advances done, so it is never tried again.
        if (at + edit.length > file.clean_end || edit_starts_at(file, edit.offset)) continue;
        run_conversion(file, "", "", [&] {
            file.mark_refusal_reported();
            file.begin_untied_conversion();
            if (edit.owner) file.conversion().owners.assign(1, edit.owner);
            file.replace(at, at + edit.length, edit.text);
            return true;
        });
    }
    // Restores the caller's quiet setting, which was set to true for the whole loop.
    set_quiet(was_quiet);
}
