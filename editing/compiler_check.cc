#include "editing/compiler_check.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "editing/check_compile.h"
#include "listing/records.h"
#include "support/diagnostics.h"

bool changes_text(const EditedFile& file, const Replacement& r) {
    return r.length != r.text.size() || file.text.compare(r.offset, r.length, r.text) != 0;
}


namespace {

// Drops the edits of file that belong to a function of held; true when one
// of them changed the text.
bool drop_held_edits(EditedFile& file, const std::set<std::string>& held) {
    bool changed = false;
    file.edits.remove_if([&](const Replacement& r) {
        for (const char* owner : r.owners) {
            if (!held.count(owner)) continue;
            changed = changed || changes_text(file, r);
            return true;
        }
        return false;
    });
    return changed;
}

}  // namespace

int hold_refused(std::vector<CheckedFile*>& edits, std::set<std::string>& held) {
    std::vector<std::pair<Refusal, const char*>> first;  // and the file's shown name
    int refused = 0;
    for (CheckedFile* edit : edits) {
        for (const Refusal& r : edit->file->refusals) {
            refused++;
            // A declaration not inserted leaves the calls as they were,
            // implicit, which the function's other conversions do not alter.
            if (r.kind == EditKind::insertion) continue;
            if (held.insert(r.function).second) first.push_back({r, edit->file->shown_name});
        }
    }
    std::set<std::string> dropped;
    for (CheckedFile* edit : edits) {
        std::set<std::string> own;
        for (const Replacement& r : edit->file->edits.entries())
            for (const char* owner : r.owners)
                if (held.count(owner) && changes_text(*edit->file, r)) own.insert(owner);
        dropped.insert(own.begin(), own.end());
        drop_held_edits(*edit->file, held);
    }
    static const char* const kinds[] = {"declaration", "definition", "declaration", ""};
    for (const auto& [r, shown] : first) {
        if (!dropped.count(r.function)) continue;
        loud_warning_at(shown, r.line, "`%s' left as it is: its %s here was not converted\n",
                        r.function, kinds[static_cast<int>(r.kind)]);
    }
    return refused;
}

namespace {

// The compiles one round of an edit's check waits for: of its old text
// (once for each edit) and of its new one, none when the text is unchanged.
struct EditCompiles {
    std::string new_text;
    std::optional<TypesCompile> old_run, new_run;

    int running() const { return old_run.has_value() + new_run.has_value(); }
};

// Starts the compile of text as the text of edit's file: in place of the
// file, or for a header with a host inside the host's old text, where the
// lines of the driver's errors are not the header's.
TypesCompile start_in_place(const CheckedFile& edit, const CompileCommand& compile,
                            std::string_view text) {
    if (!edit.host) return start_types_compile(compile, edit.file->path, text, true);
    const char* host_path = edit.host->file->path;
    return start_types_compile(
        *edit.host_command, host_path,
        with_header_inlined(edit.host->old_text(), host_path, edit.file->path, text), false);
}

// Starts the compiles of edit's check; compile is the file's command.
EditCompiles start_check(const CheckedFile& edit, const CompileCommand& compile) {
    EditCompiles compiles;
    compiles.new_text = edit.file->new_text();
    if (compiles.new_text == edit.old_text()) return compiles;
    if (!edit.old_types_made) compiles.old_run = start_in_place(edit, compile, edit.old_text());
    compiles.new_run = start_in_place(edit, compile, compiles.new_text);
    return compiles;
}

// The functions whose edits made the lines of new_text (file's new text)
// that the compiler reported errors at, as rejected; all the file's edits
// ("*") when a line holds no edit of a function's, or none is known.
std::vector<TypeChange> functions_at(const EditedFile& file, std::string_view new_text,
                                     const std::vector<int>& error_lines) {
    const std::vector<TypeChange> all = {{"*", "the converted text does not compile"}};
    if (error_lines.empty()) return all;
    std::vector<size_t> line_starts = {0};
    for (size_t i = 0; i < new_text.size(); i++)
        if (new_text[i] == '\n') line_starts.push_back(i + 1);
    auto line_of = [&](size_t offset) {
        return static_cast<int>(std::upper_bound(line_starts.begin(), line_starts.end(), offset) -
                                line_starts.begin());
    };
    std::set<std::string> functions;
    for (int line : error_lines) {
        bool owned = false;
        long shift = 0;  // where the new text stands from the old, before an edit
        for (const Replacement& r : file.edits.entries()) {
            size_t from = r.offset + shift;
            shift += static_cast<long>(r.text.size()) - static_cast<long>(r.length);
            if (r.owners.empty() || line < line_of(from) ||
                line > line_of(from + std::max<size_t>(r.text.size(), 1) - 1))
                continue;
            for (const char* owner : r.owners) functions.insert(owner);
            owned = true;
        }
        if (!owned) return all;
    }
    std::vector<TypeChange> rejected;
    for (const std::string& function : functions)
        rejected.push_back({function, "does not compile as converted"});
    return rejected;
}

// The old types of edit's file from the run's records: its own, and its
// host's with them.
TextTypes types_of_records(const CheckedFile& edit) {
    TextTypes types = types_of(edit.file->records);
    if (edit.host) add_types(types, types_of(edit.host->file->records));
    return types;
}

// The functions whose edits in this file the compiler's check, whose
// compiles were started, rejects, with the cause; empty when the edits as
// they stand pass. "*" stands for all the file's edits, when the rejection
// cannot be narrowed to functions. A failure of the system marks the file.
std::vector<TypeChange> rejected_functions(CheckedFile& edit, const CompileCommand& compile,
                                           EditCompiles& compiles) {
    if (!compiles.new_run) return {};
    EditedFile& file = *edit.file;
    bool failed = false;
    if (compiles.old_run) {
        edit.old_types = finish_types_compile(*compiles.old_run, nullptr);
        failed = compiles.old_run->failed;
        edit.old_types_made = true;
    }
    std::vector<int> error_lines;
    std::optional<TextTypes> new_types = finish_types_compile(*compiles.new_run, &error_lines);
    // A header whose new text its host does not take: unless the old text
    // goes in, the host is no place to check it, and it is checked alone.
    if (!new_types && edit.host && edit.old_from_records && !compiles.new_run->failed &&
        !compile_for_types(*edit.host_command, edit.host->file->path,
                           with_header_inlined(edit.host->old_text(), edit.host->file->path,
                                               file.path, edit.old_text()))) {
        edit.host = nullptr;
        edit.old_from_records = false;
        edit.old_types = compile_for_types(compile, file.path, edit.old_text());
        new_types = compile_for_types(compile, file.path, compiles.new_text, &error_lines);
    }
    if (failed || compiles.new_run->failed) {
        file.records->edit_failed = true;
        return {{"*", "its new text could not be checked"}};
    }
    if (!edit.old_from_records && !edit.old_types)
        return {{"*", "its old text does not compile alone, so no new one can be checked"}};
    if (!new_types) return functions_at(file, compiles.new_text, error_lines);
    std::vector<TypeChange> changes = changed_types(
        edit.old_from_records ? types_of_records(edit) : *edit.old_types, *new_types);
    for (const TypeChange& change : changes) {
        bool owned = false;
        for (const Replacement& r : file.edits.entries())
            for (const char* owner : r.owners) owned = owned || change.function == owner;
        if (!owned) return {{"*", "`" + change.function + "' " + change.cause}};
    }
    return changes;
}

// Holds back the functions whose edits in edit's file the compiler rejects,
// saying why; returns how many it held back.
int hold_rejected(CheckedFile& edit, const std::vector<TypeChange>& rejected,
                  std::set<std::string>& held) {
    EditedFile& file = *edit.file;
    int count = 0;
    for (const TypeChange& change : rejected) {
        if (change.function != "*") {
            if (held.insert(change.function).second) count++;
            note("`%s' left as it is: in `%s' it %s\n", change.function.c_str(), file.shown_name,
                 change.cause.c_str());
            continue;
        }
        note("`%s' left as it is: %s\n", file.shown_name, change.cause.c_str());
        for (const Replacement& r : file.edits.entries())
            for (const char* owner : r.owners)
                if (held.insert(owner).second) count++;
        file.edits.clear();
    }
    return count;
}

// Gives each edited header the first edited source that includes it by a
// quoted name, as its host.
void find_hosts(std::vector<CheckedFile*>& edits, const CompileCommand& compile,
                const OwnCommands* own_commands) {
    std::unordered_map<std::string, const CheckedFile*> includers;  // by the header's real name
    for (CheckedFile* source : edits) {
        const char* path = source->file->path;
        if (!std::string_view(path).ends_with(".c")) continue;
        for (const std::string& header : quoted_includes(source->old_text(), path))
            includers.emplace(header, source);
    }
    for (CheckedFile* header : edits) {
        if (!std::string_view(header->file->path).ends_with(".h")) continue;
        char* real = realpath(header->file->path, nullptr);
        if (!real) continue;
        auto found = includers.find(real);
        free(real);
        if (found == includers.end()) continue;
        header->host = found->second;
        header->host_command = &command_for(found->second->file->path, compile, own_commands);
    }
}

}  // namespace

int check_edits(std::vector<CheckedFile*>& edits, const CheckSettings& settings,
                std::set<std::string>& held) {
    const CompileCommand& compile = *settings.compile;
    const OwnCommands* own_commands = settings.own_commands;
    int jobs = settings.jobs;
    find_hosts(edits, compile, own_commands);
    // A source's old text compiles as its listing was made: the run's
    // records of it give its old types, and those of a header with a host
    // give the header's.
    for (CheckedFile* edit : edits) {
        bool source = std::string_view(edit->file->path).ends_with(".c");
        if (!source && !edit->host) continue;
        edit->old_types_made = true;
        edit->old_from_records = true;
    }
    int count = 0;
    for (bool again = true; again;) {
        again = false;
        // Within a round no check depends on another: the compiles of the
        // files ahead run while one file's are read.
        std::vector<EditCompiles> compiles(edits.size());
        size_t next = 0;
        int running = 0;
        for (size_t i = 0; i < edits.size(); i++) {
            CheckedFile& edit = *edits[i];
            if (edit.verified) continue;
            for (; next < edits.size() && (next <= i || running < jobs); next++) {
                if (edits[next]->verified) continue;
                compiles[next] = start_check(
                    *edits[next], command_for(edits[next]->file->path, compile, own_commands));
                running += compiles[next].running();
            }
            running -= compiles[i].running();
            std::vector<TypeChange> rejected = rejected_functions(
                edit, command_for(edit.file->path, compile, own_commands), compiles[i]);
            compiles[i] = EditCompiles();
            edit.verified = rejected.empty();
            if (rejected.empty()) continue;
            count += hold_rejected(edit, rejected, held);
            again = true;
        }
        if (!again) break;
        for (CheckedFile* other : edits)
            if (drop_held_edits(*other->file, held)) other->verified = false;
    }
    return count;
}

