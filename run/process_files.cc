#include "run/process_files.h"

#include "listing/aux_info.h"
#include "editing/edit_file.h"
#include "listing/name_table.h"
#include "run/program.h"
#include "listing/records.h"
#include "run/settings.h"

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

void process_files() {
    const ProgramVariant& program = *running_program;
    for (const char* name : input_files) read_aux_info(name, opt_keep, 0);
    if (program.load_library_listing) program.load_library_listing();
    visit_entries(file_table, reverse_file_records);
    if (program.link_declarations) visit_entries(function_table, program.link_declarations);
    visit_entries(file_table, edit_source_file);
    if (program.rename_file && opt_cplusplus && !opt_nochange)
        visit_entries(file_table, program.rename_file);
}
