/*
 * Builds the text the check compiles for a unit by giving check_text a callback that picks, for
 * each included header, whether to inline it and with which text. Run headers give their converted
 * new text, outside headers are inlined only as bridges (answers kept in check.bridges), and a
 * null entry in check.headers marks a run header not yet converted.
 */
#include "check/check_state.h"

#include <algorithm>

#include "editing/file_selection.h"
#include "support/file_io.h"

const CompileCommand& command_of(const CheckState& check, const CheckedFile& file) {
    return command_for(file.file->path, *check.settings.compile, check.settings.own_commands);
}

namespace {

// The text of the header real, outside the run, when it includes one of
// the run's headers, directly or through others like it; found as search
// says.
const std::optional<std::string>& bridge_text(CheckState& check, const std::string& real,
                                              const IncludeSearch& search) {
    // An answer already stored is returned as it is, including the nullopt set below while the
    // header is still being read, so include cycles end.
    auto known = check.bridges.find(real);
    if (known != check.bridges.end()) return known->second;
    // Taken as no bridge while it is read: headers may include each other.
    check.bridges[real] = std::nullopt;
    std::string text;
    // Headers in system include directories and files that cannot be read stay no bridge.
    if (in_system_include_dir(real.c_str()) || read_whole_file(real.c_str(), &text) != 0)
        return check.bridges[real];
    for (const std::string& header : included_files(text, real.c_str(), search)) {
        // The first included header that is the run's, or is itself a bridge, makes real one; the
        // break keeps text from being moved twice.
        if (check.headers.count(header) || bridge_text(check, header, search)) {
            check.bridges[real] = std::move(text);
            break;
        }
    }
    return check.bridges[real];
}

}  // namespace

std::string unit_text(CheckState& check, const CheckUnit& unit, bool old,
                      std::vector<CheckedFile*>* inlined, std::string* pending) {
    const EditedFile& file = *unit.file->file;
    // The old text is compiled with an empty search and a callback that never inlines, so its
    // includes stay as written.
    if (old) return check_text(file.path, unit.file->old_text(), {}, [](const std::string&) {
        return std::optional<InlinedHeader>();
    });
    IncludeSearch search = include_search(command_of(check, *unit.file));
    return check_text(file.path, file.new_text(), search, [&](const std::string& real) {
        auto found = check.headers.find(real);
        if (found == check.headers.end()) {
            const std::optional<std::string>& bridge = bridge_text(check, real, search);
            if (!bridge) return std::optional<InlinedHeader>();
            return std::optional<InlinedHeader>(InlinedHeader{real, *bridge});
        }
        if (!found->second) {
            // Only the first such name is kept, and nothing is inlined for it.
            if (pending && pending->empty()) *pending = real;
            return std::optional<InlinedHeader>();
        }
        // A header reached by several includes is listed once.
        if (std::find(inlined->begin(), inlined->end(), found->second) == inlined->end())
            inlined->push_back(found->second);
        return std::optional<InlinedHeader>(
            InlinedHeader{found->second->file->path, found->second->file->new_text()});
    });
}
