#include "run/process_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    settings.diff = options.diff;
    if (options.verify) settings.verify_with = &run.compile;
    std::vector<SourceFile*> files;
    visit_entries(run.declarations.files, [&](NameEntry* entry) { files.push_back(entry->file); });
    // In the order of their names, so that messages and --diff output do
    // not depend on the table's hashing.
    std::sort(files.begin(), files.end(), [](const SourceFile* a, const SourceFile* b) {
        return strcmp(a->entry->key, b->entry->key) < 0;
    });
    EditTally tally = edit_source_files(files, settings, program);
    program.after_editing(run);
    // A run that found nothing to convert has nothing to sum up.
    if (tally.files > 0 || tally.refused > 0)
        info("%s\n", summary_text(tally, options.nochange || options.diff, error_count()).c_str());
}
