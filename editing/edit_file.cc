#include "editing/edit_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/safe_rewrite.h"
#include "editing/unseen_definitions.h"
#include "listing/records.h"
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
        converter.convert_record(file, record, line_start, first_definition);
    }
}

}  // namespace

void edit_source_file(SourceFile* records, const EditSettings& settings,
                      RecordConverter& converter) {
    if (!converter.needs_conversion(*records)) return;
    const char* path = records->entry->key;
    if (!may_edit(path, settings, converter)) return;
    const char* shown = shorten_name(path);
    // The diagnostic channel is unbuffered: this line is out at once.
    note(settings.nochange ? "would convert file `%s'\n" : "converting file `%s'\n", shown);

    std::string contents = contents_path_of(path);
    struct stat status;
    if (stat(contents.c_str(), &status) != 0) {
        error("can't get status for file `%s': %s\n", shown, error_text(errno));
        return;
    }
    // A FIFO or a device would block the read or never end.
    if (!S_ISREG(status.st_mode)) {
        error("`%s' is not a regular file; not converted\n", shown);
        return;
    }
    std::string text;
    if (int failure = read_whole_file(contents.c_str(), &text)) {
        error("\nerror reading input file `%s': %s\n", shown, error_text(failure));
        return;
    }
    EditedFile file(path, records, std::move(text));
    scan_unseen_definitions(file);
    convert_records(file, converter);
    if (settings.nochange) return;

    if (!settings.nosave && !make_save_copy(path, contents.c_str())) return;
    replace_file(contents.c_str(), file.new_text(), status);
}
