#include "run/edit_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "check/check_failure.h"
#include "check/compiler_check.h"
#include "editing/conversion_report.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/safe_rewrite.h"
#include "editing/unified_diff.h"
#include "editing/unseen_definitions.h"
#include "editing/write_phase.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"

namespace {

// True for the names of C sources and headers. A listing may name other
// files where "#line" directives say so: a grammar a parser generator made
// the source from, say, which no conversion may touch.
bool is_c_file_name(const char* path) {
    std::string_view name(path);
    return name.ends_with(".c") || name.ends_with(".h");
}

// True when the file may be edited; says why not otherwise.
bool may_edit(const char* path, const EditSettings& settings, const RecordConverter& converter) {
    std::string refusal = selection_refusal(settings.directories, settings.excludes, path);
    if (!refusal.empty()) {
        if (!(converter.silent_on_system_headers() && in_system_include_dir(path)))
            info("`%s' not converted: %s\n", shorten_name(path), refusal.c_str());
        return false;
    }
    if (!is_c_file_name(path)) {
        warning("`%s' is not a C source or header; its declarations are left as they are\n",
                shorten_name(path));
        return false;
    }
    return true;
}

// The file whose contents are edited: path itself, or the file a symbolic
// link path points to, so that the link stays a link.
std::string contents_path_of(const char* path) {
    struct stat link_status;
    if (lstat(path, &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
    char* target = realpath(path, nullptr);
    if (!target) return path;
    std::string resolved = target;
    free(target);
    return resolved;
}

// Hands the file's records, in line order, to the converter. A record whose
// line is not in the text ends the walk: the listing no longer fits the file.
// The messages of each record's conversions are one group: under -q a
// refusal keeps the warnings that place it and give its reason.
void convert_records(EditedFile& file, RecordConverter& converter) {
    bool seen_definition = false;
    auto refuses = [&](auto&& convert) {
        size_t refusals = file.refusals.size();
        convert();
        return file.refusals.size() > refusals;
    };
    for (DeclRecord* record = file.records->decls; record; record = record->next_in_file) {
        bool fits = true;
        as_message_group([&] {
            return refuses([&] {
                const char* line_start = nullptr;
                fits =
                    recovery_point(file, [&] { line_start = file.advance_to_line(record->line); });
                if (!fits) return;
                bool first_definition = record->is_definition && !seen_definition;
                if (record->is_definition) seen_definition = true;
                file.converting = record;
                converter.convert_record(file, record, line_start, first_definition);
                file.converting = nullptr;
            });
        });
        if (!fits) return;
    }
    as_message_group([&] { return refuses([&] { converter.finish_file(file); }); });
}

// One file of the pass, from its conversion to its rewriting.
struct FileEdit {
    CheckedFile check;
    std::string contents;  // the file whose bytes are replaced (a link's target)
    struct stat status;    // as read
    // What its conversion said, held back until the check has shown
    // whether the file changes: only a file that does is announced.
    HeldMessages messages;
    EditTally tally;  // what its edits that stand change
};

// Reads and converts a file that needs it and may be converted; null when
// it is left alone.
std::unique_ptr<FileEdit> convert_file(SourceFile* records, const EditSettings& settings,
                                       RecordConverter& converter) {
    if (!converter.needs_conversion(*records)) return nullptr;
    const char* path = records->entry->key;
    if (!may_edit(path, settings, converter)) return nullptr;
    const char* shown = shorten_name(path);
    auto edit = std::make_unique<FileEdit>();
    edit->contents = contents_path_of(path);
    if (stat(edit->contents.c_str(), &edit->status) != 0) {
        error("can't get status for file `%s': %s\n", shown, error_text(errno));
        return nullptr;
    }
    // A FIFO or a device would block the read or never end.
    if (!S_ISREG(edit->status.st_mode)) {
        error("`%s' is not a regular file; not converted\n", shown);
        return nullptr;
    }
    // A file its owner may not write is meant to stay as it is, even where
    // this user (root, say) could replace it.
    if (!(edit->status.st_mode & S_IWUSR)) {
        note("`%s' is not writable by its owner; left as it is\n", shown);
        return nullptr;
    }
    std::string text;
    if (int failure = read_whole_file(edit->contents.c_str(), &text)) {
        error("\nerror reading input file `%s': %s\n", shown, error_text(failure));
        return nullptr;
    }
    edit->check.file = std::make_unique<EditedFile>(path, records, std::move(text));
    // Its refusals are said by notes, which keep the group.
    as_message_group([&] {
        scan_unseen_definitions(*edit->check.file);
        return false;
    });
    convert_records(*edit->check.file, converter);
    return edit;
}

// Counts what the edits that stand change, by the kind of their conversion.
// A definition or declaration that only gained the int its author left
// implicit counts as converted; an edit of no conversion (an int given to a
// variable, a pointer's parameter list) counts for none.
void tally_file(const EditedFile& file, EditTally& tally) {
    struct Conversion {
        EditKind kind = EditKind::other;
        const DeclRecord* record = nullptr;
        std::set<const char*> inserted;  // the functions its insertions name
    };
    std::map<int, Conversion> conversions;  // by number
    bool changed = false;
    for (const Replacement& r : file.edits.entries()) {
        if (!r.changes(file.text)) continue;
        changed = true;
        Conversion& conversion = conversions[r.conversion];
        if (r.kind == EditKind::return_type) {
            if (conversion.kind == EditKind::other) conversion.kind = r.kind;
            conversion.record = r.record;
        } else if (r.kind != EditKind::other) {
            conversion.kind = r.kind;
        }
        // A block of declarations belongs to every function it might have
        // declared; those it names were inserted.
        if (r.kind == EditKind::insertion)
            for (const char* owner : r.owners)
                if (find_identifier(r.text.data(), r.text.data() + r.text.size(), owner))
                    conversion.inserted.insert(owner);
    }
    for (const auto& [number, conversion] : conversions) {
        EditKind kind = conversion.kind;
        if (kind == EditKind::return_type && conversion.record)
            kind = conversion.record->is_definition ? EditKind::definition : EditKind::declaration;
        if (kind == EditKind::definition) tally.definitions++;
        if (kind == EditKind::declaration) tally.declarations++;
        tally.inserted += static_cast<int>(conversion.inserted.size());
    }
    if (changed) tally.files++;
}

// The file's new text to write, or nothing: under -n, under --diff (which
// prints how it changes instead), under --check (which names each change
// instead), or when nothing changed.
std::optional<PendingWrite> finish_file(const FileEdit& edit, const EditSettings& settings) {
    EditedFile& file = *edit.check.file;
    if (settings.check) {
        report_conversions(file);
        return std::nullopt;
    }
    if (settings.nochange) return std::nullopt;
    std::string new_text = file.new_text();
    if (settings.diff) {
        std::string diff = unified_diff(file.shown_name, edit.check.old_text(), new_text);
        if (fwrite(diff.data(), 1, diff.size(), stdout) != diff.size() || fflush(stdout) != 0)
            error("can't write the differences of `%s': %s\n", file.shown_name, error_text(errno));
        return std::nullopt;
    }
    // A file every conversion of which gave up keeps its inode, its time
    // and its owner, and gets no save copy: make has nothing to rebuild.
    if (new_text == edit.check.old_text()) return std::nullopt;
    return PendingWrite{file.path, edit.contents, edit.status, edit.check.old_text(),
                        std::move(new_text)};
}

// Adds the counts of one file to the run's.
void add_tally(EditTally& total, const EditTally& file) {
    total.files += file.files;
    total.definitions += file.definitions;
    total.declarations += file.declarations;
    total.inserted += file.inserted;
}

}  // namespace

EditTally edit_source_files(const std::vector<SourceFile*>& files, const EditSettings& settings,
                            RecordConverter& converter) {
    CheckSettings check_settings{settings.verify_with,        settings.own_commands,
                                 settings.jobs,               &files,
                                 converter.empties_prototypes(), settings.made_void,
                                 settings.filled_lists};
    // The check's compiles start while later files are still converted.
    std::unique_ptr<CompilerCheck> check;
    if (settings.verify_with) {
        std::vector<const char*> to_convert;
        for (SourceFile* records : files)
            if (converter.needs_conversion(*records)) to_convert.push_back(records->entry->key);
        check = std::make_unique<CompilerCheck>(check_settings, to_convert);
    }
    std::vector<std::unique_ptr<FileEdit>> edits;
    // A file whose editing reported an error may still hold its old text.
    // The line names only the files the run converts: not the library's
    // listing, which is read, nor a header the run leaves alone.
    auto converts = [&](SourceFile* records) {
        return !is_syscalls_file(records) && converter.needs_conversion(*records) &&
               may_be_edited(settings.directories, settings.excludes, records->entry->key);
    };
    for (SourceFile* records : files)
        if (converts(records)) expect_progress(shorten_name(records->entry->key));
    for (SourceFile* records : files) {
        if (converts(records)) show_progress("converting", shorten_name(records->entry->key));
        int errors_before = error_count();
        start_holding();
        std::unique_ptr<FileEdit> edit = convert_file(records, settings, converter);
        HeldMessages messages = end_holding();
        records->edit_failed = error_count() > errors_before;
        if (check && edit) check->converted(edit->check);
        if (check && !edit) check->not_converted(records->entry->key);
        if (edit) {
            edit->messages = std::move(messages);
            edits.push_back(std::move(edit));
        } else {
            put_held(messages);
        }
    }
    EditTally tally;
    // A prediction without the check may promise what the run refuses.
    tally.unchecked = !settings.verify_with && (settings.nochange || settings.diff);
    std::set<std::string> held;
    std::vector<CheckedFile*> checked;
    for (auto& edit : edits) checked.push_back(&edit->check);
    // What the check says follows what the conversions said.
    start_holding();
    tally.refused = hold_refused(checked, held, settings.made_void);
    if (check) tally.refused += check->check_edits(checked, held);
    HeldMessages check_messages = end_holding();
    clear_progress();
    // The compiler's check broke down (its error is reported): what it did
    // not judge is not written, nor shown as a change.
    if (check_has_failed()) {
        for (auto& edit : edits) put_held(edit->messages);
        put_held(check_messages);
        note("the compiler's check failed; no file is written\n");
        return tally;
    }
    bool telling = settings.nochange || settings.diff || settings.check;
    for (auto& edit : edits) {
        tally_file(*edit->check.file, edit->tally);
        if (edit->tally.files > 0)
            note(telling ? "would convert file `%s'\n" : "converting file `%s'\n",
                 edit->check.file->shown_name);
        put_held(edit->messages);
    }
    put_held(check_messages);
    // The counts of a file that is to be rewritten stand only once it is.
    std::vector<PendingWrite> writes;
    std::vector<EditTally> write_tallies;
    std::vector<FileEdit*> written_edits;
    for (auto& edit : edits) {
        for (const auto& w : edit->check.file->conversion_warnings)
            if (!held.count(w.function))
                warning_at(edit->check.file->shown_name, w.line, "%s", w.text.c_str());
        const EditTally& one = edit->tally;
        int errors_before = error_count();
        std::optional<PendingWrite> write = finish_file(*edit, settings);
        if (error_count() > errors_before) edit->check.file->records->edit_failed = true;
        if (!write) {
            add_tally(tally, one);
            continue;
        }
        writes.push_back(std::move(*write));
        write_tallies.push_back(one);
        written_edits.push_back(edit.get());
    }
    std::vector<bool> written = write_all_or_nothing(writes, settings.nosave);
    for (size_t i = 0; i < writes.size(); i++) {
        if (written[i])
            add_tally(tally, write_tallies[i]);
        else
            written_edits[i]->check.file->records->edit_failed = true;
    }
    return tally;
}

void edit_source_file(SourceFile* records, const EditSettings& settings,
                      RecordConverter& converter) {
    edit_source_files({records}, settings, converter);
}

std::string summary_text(const EditTally& tally, bool nochange, int errors) {
    std::string text = std::to_string(tally.files) + (tally.files == 1 ? " file" : " files") +
                       (nochange ? " would be converted: " : " converted: ");
    text += std::to_string(tally.definitions) +
            (tally.definitions == 1 ? " definition, " : " definitions, ");
    text += std::to_string(tally.declarations) +
            (tally.declarations == 1 ? " declaration, " : " declarations, ");
    text += std::to_string(tally.inserted) + " inserted; " + std::to_string(tally.refused) +
            " refused";
    if (tally.unchecked) text += "; not checked by the compiler";
    if (errors) text += "; " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
    return text;
}
