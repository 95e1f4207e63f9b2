#include "run/process_files.h"

#include "editing/edit_file.h"
#include "listing/aux_info.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/program.h"
#include "run/run.h"
#include "support/diagnostics.h"

void reverse_file_records(NameEntry* entry) {
    SourceFile* file = entry->file;
    DeclRecord* reversed = nullptr;
    for (DeclRecord* record = file->decls; record;) {
        DeclRecord* next = record->next_in_file;
        record->next_in_file = reversed;
        reversed = record;
        record = next;
    }
    file->decls = reversed;
}

void process_files(Run& run, Program& program) {
    const Options& options = run.options;
    for (const char* name : options.input_files)
        read_aux_info(run.declarations, name, &run.compile, options.keep);
    program.load_more_listings(run);
    visit_entries(run.declarations.files, reverse_file_records);
    program.link_declarations(run);
    EditSettings settings{options.nochange, options.nosave, options.directories, options.excludes};
    visit_entries(run.declarations.files, [&](NameEntry* entry) {
        int errors_before = error_count();
        edit_source_file(entry->file, settings, program);
        entry->file->edit_failed = error_count() > errors_before;
    });
    program.after_editing(run);
}
