/*
 * Gives each absolute file name one SourceFile. Each declaration record is filed at the head of
 * its function's chain and into its file's list, which is kept in descending line order. A hash
 * map keyed by function, file and line finds a record already filed there.
 */
#include "common/records.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "common/diagnostics.h"
#include "common/memory.h"
#include "common/name_table.h"
#include "common/paths.h"
#include "common/settings.h"

namespace {

// Function, file and line: at most one filed record has each.
struct DeclPlace {
    const NameEntry* func;
    const SourceFile* file;
    int32_t line;
    bool operator==(const DeclPlace&) const = default;
};

struct DeclPlaceHash {
    size_t operator()(const DeclPlace& place) const {
        size_t h = std::hash<const void*>()(place.func);
        h = h * 31 + std::hash<const void*>()(place.file);
        return h * 31 + std::hash<int32_t>()(place.line);
    }
};

// Lets the reader find a duplicate without walking a long function chain.
std::unordered_map<DeclPlace, DeclRecord*, DeclPlaceHash> filed_places;

DeclPlace place_of(const DeclRecord* record) {
    return {record->func, record->file, record->line};
}

}  // namespace

SourceFile* find_source_file(const char* name, int skip_status) {
    NameEntry* entry = lookup_or_add(file_table, name);
    if (entry->file) return entry->file;
    SourceFile* file = new SourceFile{entry, nullptr, 0};
    // With skip_status set, the file is not stat'ed and mtime stays 0; a failed stat is reported
    // and leaves -1.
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
    // emplace keeps the first record filed at a place, so find_filed_decl returns that record even
    // after a duplicate is filed.
    filed_places.emplace(place_of(record), record);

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
    auto found = filed_places.find(place_of(record));
    return found == filed_places.end() ? nullptr : found->second;
}

// Frees only the record's text, its formals chain and its name and declaration texts. It does not
// take the record out of its function chain, its file list or the place map.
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
