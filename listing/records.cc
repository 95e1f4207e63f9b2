/*
 * Files declaration records into per-file and per-function lists and keeps a per-file hash index
 * by function and line. find_source_file creates a file's record on first use and may stat the
 * file then. file_decl needs a record whose file and func are set. It puts the record at the head
 * of its function's chain, into the file's index and into the file's list, which runs from the
 * highest line down. unfile_decls reverses a batch of file_decl calls, and find_filed_decl finds a
 * filed record with the same function and line in the same file.
 */
#include "listing/records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "listing/name_table.h"
#include "support/paths.h"

// Where a record stands within its file: its function and line.
static uint64_t place_hash(const DeclRecord* record) {
    return mix_hash(reinterpret_cast<uintptr_t>(record->func) ^
                    (uint64_t{static_cast<uint32_t>(record->line)} << 48));
}

SourceFile* find_source_file(Declarations& declarations, const char* name, bool skip_status) {
    NameEntry* entry = lookup_or_add(declarations.files, name);
    // An existing record is returned as it is, so skip_status matters only on the first call for a
    // name.
    if (entry->file) return entry->file;
    SourceFile* file = new SourceFile{entry, nullptr, 0, 0, {}};
    if (!skip_status) {
        struct stat status;
        if (stat(name, &status) == 0) {
            // The seconds are cut to 32 bits.
            file->mtime = static_cast<int32_t>(status.st_mtime);
            file->mtime_nsec = static_cast<int32_t>(status.st_mtim.tv_nsec);
        } else {
            // A file that is gone only makes the listings that name it stale.
            if (errno == ENOENT)
                note("%s: can't get status: %s\n", shorten_name(name), error_text(errno));
            else
                error("%s: can't get status: %s\n", shorten_name(name), error_text(errno));
            file->mtime = -1;
        }
    }
    entry->file = file;
    return file;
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
    // Walks while lines are higher, stopping at the first line that is not higher or at the last
    // node. Filing 20 into 30,20,10 stops at the old 20 and gives 30,20(new),20,10: among equal
    // lines the later record comes first.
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
        // Every filed line is higher, so the record goes last.
        record->next_in_file = nullptr;
        at->next_in_file = record;
    }
}

void unfile_decls(const std::vector<DeclRecord*>& records) {
    std::vector<SourceFile*> files;
    // Latest first: each record is then the head of its function's chain.
    for (auto latest = records.rbegin(); latest != records.rend(); ++latest) {
        DeclRecord* record = *latest;
        // Valid only because the record is its function's head, which the reverse order makes
        // true.
        record->func->first_decl = record->next_same_func;
        DeclRecord** link = &record->file->decls;
        while (*link != record) link = &(*link)->next_in_file;
        *link = record->next_in_file;
        files.push_back(record->file);
    }
    // The index cannot give up an entry: each file's is built again.
    std::sort(files.begin(), files.end());
    // Sorting and removing duplicates rebuilds each file's index once, however many of its records
    // were taken back.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (SourceFile* file : files) {
        file->filed = HashIndex<DeclRecord>();
        for (DeclRecord* record = file->decls; record; record = record->next_in_file)
            file->filed.insert(place_hash(record), record);
    }
}

DeclRecord* find_filed_decl(const DeclRecord* record) {
    return record->file->filed.find(place_hash(record), [record](const DeclRecord* filed) {
        // A hash match alone could be a collision, so function and line are compared too.
        return filed->func == record->func && filed->line == record->line;
    });
}
