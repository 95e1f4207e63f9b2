#include "editing/edit_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/safe_rewrite.h"
#include "editing/write_phase.h"
#include "editing/unified_diff.h"
#include "editing/unseen_definitions.h"
#include "editing/verification.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"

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
    if (!in_listed_directory(settings.directories, path) || is_excluded(settings.excludes, path)) {
        if (!(converter.silent_on_system_headers() && in_system_include_dir(path)))
            info("`%s' not converted\n", shorten_name(path));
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
void convert_records(EditedFile& file, RecordConverter& converter) {
    bool seen_definition = false;
    for (DeclRecord* record = file.records->decls; record; record = record->next_in_file) {
        const char* line_start = nullptr;
        if (!recovery_point(file, [&] { line_start = file.advance_to_line(record->line); })) return;
        bool first_definition = record->is_definition && !seen_definition;
        if (record->is_definition) seen_definition = true;
        file.converting = record;
        converter.convert_record(file, record, line_start, first_definition);
        file.converting = nullptr;
    }
}

// One file of the pass, from its conversion to its rewriting.
struct FileEdit {
    std::unique_ptr<EditedFile> file;
    std::string contents;  // the file whose bytes are replaced (a link's target)
    struct stat status;    // as read
    bool verified = false;  // the edits as they stand passed the compiler's check
    bool old_types_made = false;
    std::optional<TextTypes> old_types;  // of the old text, once made
    // For a header: the edited source that includes it, in whose old text
    // it is checked, and the command that compiles that source.
    const FileEdit* host = nullptr;
    const CompileCommand* host_command = nullptr;
    // The old types are those of the run's records: made when needed, not kept.
    bool old_from_records = false;

    std::string_view old_text() const {
        return std::string_view(file->text.data(), file->clean_end - file->clean_begin);
    }
};

// Reads and converts a file that needs it and may be converted; null when
// it is left alone.
std::unique_ptr<FileEdit> convert_file(SourceFile* records, const EditSettings& settings,
                                       RecordConverter& converter) {
    if (!converter.needs_conversion(*records)) return nullptr;
    const char* path = records->entry->key;
    if (!may_edit(path, settings, converter)) return nullptr;
    const char* shown = shorten_name(path);
    // The diagnostic channel is unbuffered: this line is out at once.
    bool telling = settings.nochange || settings.diff;
    note(telling ? "would convert file `%s'\n" : "converting file `%s'\n", shown);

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
    std::string text;
    if (int failure = read_whole_file(edit->contents.c_str(), &text)) {
        error("\nerror reading input file `%s': %s\n", shown, error_text(failure));
        return nullptr;
    }
    edit->file = std::make_unique<EditedFile>(path, records, std::move(text));
    scan_unseen_definitions(*edit->file);
    convert_records(*edit->file, converter);
    return edit;
}

bool changes_text(const EditedFile& file, const Replacement& r) {
    return r.length != r.text.size() || file.text.compare(r.offset, r.length, r.text) != 0;
}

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

// Keeps back every function that a conversion refused, in every file, and
// says so once per function whose other records had changed.
int hold_refused(std::vector<std::unique_ptr<FileEdit>>& edits, std::set<std::string>& held) {
    std::vector<std::pair<Refusal, const char*>> first;  // and the file's shown name
    int refused = 0;
    for (auto& edit : edits) {
        for (const Refusal& r : edit->file->refusals) {
            refused++;
            // A declaration not inserted leaves the calls as they were,
            // implicit, which the function's other conversions do not alter.
            if (r.kind == EditKind::insertion) continue;
            if (held.insert(r.function).second) first.push_back({r, edit->file->shown_name});
        }
    }
    std::set<std::string> dropped;
    for (auto& edit : edits) {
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
TypesCompile start_in_place(const FileEdit& edit, const CompileCommand& compile,
                            std::string_view text) {
    if (!edit.host) return start_types_compile(compile, edit.file->path, text, true);
    const char* host_path = edit.host->file->path;
    return start_types_compile(
        *edit.host_command, host_path,
        with_header_inlined(edit.host->old_text(), host_path, edit.file->path, text), false);
}

// Starts the compiles of edit's check; compile is the file's command.
EditCompiles start_check(const FileEdit& edit, const CompileCommand& compile) {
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
TextTypes types_of_records(const FileEdit& edit) {
    TextTypes types = types_of(edit.file->records);
    if (edit.host) add_types(types, types_of(edit.host->file->records));
    return types;
}

// The functions whose edits in this file the compiler's check, whose
// compiles were started, rejects, with the cause; empty when the edits as
// they stand pass. "*" stands for all the file's edits, when the rejection
// cannot be narrowed to functions. A failure of the system marks the file.
std::vector<TypeChange> rejected_functions(FileEdit& edit, const CompileCommand& compile,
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
int hold_rejected(FileEdit& edit, const std::vector<TypeChange>& rejected,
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
void find_hosts(std::vector<std::unique_ptr<FileEdit>>& edits, const CompileCommand& compile,
                const OwnCommands* own_commands) {
    std::unordered_map<std::string, const FileEdit*> includers;  // by the header's real name
    for (auto& source : edits) {
        const char* path = source->file->path;
        if (!std::string_view(path).ends_with(".c")) continue;
        for (const std::string& header : quoted_includes(source->old_text(), path))
            includers.emplace(header, source.get());
    }
    for (auto& header : edits) {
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

// Checks every file's edits with the compiler (with a source's own command
// where it has one, a header within a source that includes it) until all
// pass, holding back the functions of rejected edits in every file; up to
// jobs compiles run at once. Returns the number held.
int verify_all(std::vector<std::unique_ptr<FileEdit>>& edits, const CompileCommand& compile,
               const OwnCommands* own_commands, int jobs, std::set<std::string>& held) {
    find_hosts(edits, compile, own_commands);
    // A source's old text compiles as its listing was made: the run's
    // records of it give its old types, and those of a header with a host
    // give the header's.
    for (auto& edit : edits) {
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
            FileEdit& edit = *edits[i];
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
        for (auto& other : edits)
            if (drop_held_edits(*other->file, held)) other->verified = false;
    }
    return count;
}

// Counts what the edits that stand change, by the kind of their conversion.
void tally_file(const EditedFile& file, EditTally& tally) {
    std::set<int> counted;
    bool changed = false;
    for (const Replacement& r : file.edits.entries()) {
        if (!changes_text(file, r)) continue;
        changed = true;
        if (!counted.insert(r.conversion).second) continue;
        if (r.kind == EditKind::definition) tally.definitions++;
        if (r.kind == EditKind::declaration) tally.declarations++;
        // A block of declarations belongs to every function it might have
        // declared; those it names were inserted.
        if (r.kind == EditKind::insertion)
            for (const char* owner : r.owners)
                if (find_identifier(r.text.data(), r.text.data() + r.text.size(), owner))
                    tally.inserted++;
    }
    if (changed) tally.files++;
}

// The file's new text to write, or nothing: under -n, under --diff (which
// prints how it changes instead), or when nothing changed.
std::optional<PendingWrite> finish_file(const FileEdit& edit, const EditSettings& settings) {
    const EditedFile& file = *edit.file;
    if (settings.nochange) return std::nullopt;
    std::string new_text = file.new_text();
    if (settings.diff) {
        std::string diff = unified_diff(file.shown_name, edit.old_text(), new_text);
        if (fwrite(diff.data(), 1, diff.size(), stdout) != diff.size() || fflush(stdout) != 0)
            error("can't write the differences of `%s': %s\n", file.shown_name, error_text(errno));
        return std::nullopt;
    }
    // A file every conversion of which gave up keeps its inode, its time
    // and its owner, and gets no save copy: make has nothing to rebuild.
    if (new_text == edit.old_text()) return std::nullopt;
    return PendingWrite{file.path, edit.contents, edit.status, edit.old_text(), std::move(new_text)};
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
    std::vector<std::unique_ptr<FileEdit>> edits;
    // A file whose editing reported an error may still hold its old text.
    for (SourceFile* records : files) {
        int errors_before = error_count();
        if (auto edit = convert_file(records, settings, converter)) edits.push_back(std::move(edit));
        records->edit_failed = error_count() > errors_before;
    }
    EditTally tally;
    std::set<std::string> held;
    tally.refused = hold_refused(edits, held);
    if (settings.verify_with && !settings.nochange)
        tally.refused +=
            verify_all(edits, *settings.verify_with, settings.own_commands, settings.jobs, held);
    // The counts of a file that is to be rewritten stand only once it is.
    std::vector<PendingWrite> writes;
    std::vector<EditTally> write_tallies;
    std::vector<FileEdit*> written_edits;
    for (auto& edit : edits) {
        EditTally one;
        tally_file(*edit->file, one);
        int errors_before = error_count();
        std::optional<PendingWrite> write = finish_file(*edit, settings);
        if (error_count() > errors_before) edit->file->records->edit_failed = true;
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
            written_edits[i]->file->records->edit_failed = true;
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
    if (errors) text += "; " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
    return text;
}
