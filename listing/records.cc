#include "listing/records.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "listing/name_table.h"
#include "support/paths.h"
#include "run/settings.h"

// Where a record stands within its file: its function and line.
static uint64_t place_hash(const DeclRecord* record) {
    return mix_hash(reinterpret_cast<uintptr_t>(record->func) ^
                    (uint64_t{static_cast<uint32_t>(record->line)} << 48));
}

SourceFile* find_source_file(const char* name, int skip_status) {
    NameEntry* entry = lookup_or_add(file_table, name);
    if (entry->file) return entry->file;
    SourceFile* file = new SourceFile{entry, nullptr, 0, {}};
    if (!skip_status) {
        struct stat status;
        if (stat(name, &status) == 0) {
            file->mtime = static_cast<int32_t>(status.st_mtime);
        } else {
            report("%s: %s: can't get status: %s\n", program_name, shorten_name(name),
                   error_text(errno));
            file->mtime = -1;
        }
    }
    entry->file = file;
    return file;
}

DeclRecord* new_decl() {
    DeclRecord* record = static_cast<DeclRecord*>(alloc_or_exit(sizeof(DeclRecord)));
    memset(record, 0, sizeof *record);
    return record;
}

void file_decl(DeclRecord* record) {
    record->next_same_func = record->func->first_decl;
    record->func->first_decl = record;
    record->file->filed.insert(place_hash(record), record);

    SourceFile* file = record->file;
    DeclRecord* previous = nullptr;
    DeclRecord* at = file->decls;
    if (!at) {
        record->next_in_file = nullptr;
        file->decls = record;
        return;
    }
    while (at->line > record->line && at->next_in_file) {
        previous = at;
        at = at->next_in_file;
    }
    if (at->line <= record->line) {
        record->next_in_file = at;
        if (previous)
            previous->next_in_file = record;
        else
            file->decls = record;
    } else {
        record->next_in_file = nullptr;
        at->next_in_file = record;
    }
}

DeclRecord* find_filed_decl(const DeclRecord* record) {
    return record->file->filed.find(place_hash(record), [record](const DeclRecord* filed) {
        return filed->func == record->func && filed->line == record->line;
    });
}

void free_decl(DeclRecord* record) {
    free(record->text);
    for (FormalsList* node = record->formals; node;) {
        FormalsList* next = node->next;
        free(node->text);
        free(node);
        node = next;
    }
    free(record->formal_names);
    free(record->formal_decls);
    free(record);
}
