#include "editing/edit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "editing/clean_text.h"
#include "editing/defined_macros.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "run/file_selection.h"
#include "support/memory.h"
#include "listing/name_table.h"
#include "editing/output.h"
#include "support/paths.h"
#include "run/program.h"
#include "listing/records.h"
#include "editing/safe_rewrite.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "editing/unseen_definitions.h"

namespace {

// The text and clean-copy buffers of the file being edited, released with
// the output buffer however the edit ends.
struct FileBuffers {
    char* text = nullptr;
    char* clean = nullptr;  // one byte before clean_begin

    ~FileBuffers() {
        free(text);
        free(clean);
        release_output();
        orig_begin = orig_end = nullptr;
        set_clean_copy(nullptr, nullptr);
    }
};

// Reads the file into the text buffer; false after reporting a failure.
bool read_source(const char* path, char* text, size_t size) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        report("%s: can't open file `%s' for reading: %s\n", program_name, shorten_name(path),
               error_text(errno));
        return false;
    }
    long got = read_fully(fd, text, size);
    // A file that shrank since its status was read ends early without an
    // error of its own.
    int error = got < 0 ? errno : EIO;
    bool complete = got == static_cast<long>(size);
    if (close(fd) != 0 && complete) {
        complete = false;
        error = errno;
    }
    if (!complete) {
        report("\n%s: error reading input file `%s': %s\n", program_name, shorten_name(path),
               error_text(error));
    }
    return complete;
}

// Hands the file's records, in line order, to the running program. A record
// whose line is not in the text ends the walk: the listing no longer fits
// the file.
void convert_records(SourceFile* file) {
    bool seen_definition = false;
    for (DeclRecord* record = file->decls; record; record = record->next_in_file) {
        const char* line_start = nullptr;
        if (!recovery_point([&] { line_start = advance_to_line(record->line); })) return;
        bool first_definition = record->is_definition && !seen_definition;
        if (record->is_definition) seen_definition = true;
        running_program->convert_record(record, line_start, first_definition);
    }
}

}  // namespace

void edit_source_file(NameEntry* entry) {
    SourceFile* file = entry->file;
    if (!needs_conversion(file)) return;
    current_path = entry->key;
    const char* shown = shorten_name(current_path);

    if (!in_listed_directory(current_path) || is_excluded(current_path)) {
        if (!opt_quiet &&
            !(running_program->silent_on_system_headers && in_system_include_dir(current_path)))
            report("%s: `%s' not converted\n", program_name, shown);
        return;
    }
    // The diagnostic channel is unbuffered: this line is out at once.
    report(opt_nochange ? "%s: would convert file `%s'\n" : "%s: converting file `%s'\n",
           program_name, shown);

    struct stat status;
    if (stat(current_path, &status) != 0) {
        report("%s: can't get status for file `%s': %s\n", program_name, shown, error_text(errno));
        return;
    }
    size_t size = status.st_size;

    FileBuffers buffers;
    buffers.text = static_cast<char*>(alloc_or_exit(size + 2));
    buffers.clean = static_cast<char*>(alloc_or_exit(size + 3));
    if (!read_source(current_path, buffers.text, size)) return;
    orig_begin = buffers.text;
    orig_end = buffers.text + size;
    // The spare bytes: a newline for a file that lacks a final one, so every
    // line ends in one, and a NUL.
    buffers.text[size] = '\n';
    buffers.text[size + 1] = '\0';
    if (size == 0 || buffers.text[size - 1] != '\n') orig_end++;

    char* clean = buffers.clean + 1;
    buffers.clean[0] = ' ';
    memcpy(clean, buffers.text, size + 2);
    // A text that ends inside a literal or comment is cleaned up to its end:
    // the conversions see the rest as white space and give up there.
    build_clean_copy(clean, clean + size);
    set_clean_copy(clean, clean + size);
    collect_defined_macros();

    scan_unseen_definitions(file);
    set_clean_copy(clean, clean + size);
    start_output(size + size / 4 + 4096);
    convert_records(file);
    emit_through(clean_end - 1);
    if (opt_nochange) return;

    if (!opt_nosave && !make_save_copy(current_path)) return;
    replace_file(current_path, out_begin, out_last + 1 - out_begin, status.st_mode);
}
