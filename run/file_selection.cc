/*
 * Decides by name which source files a run may touch: prefix tests against the system include
 * directories and the -d and -x lists, which all share one directory-prefix check that accepts
 * either separator, and a suffix test for the SYSCALLS.c source.
 */
#include "run/file_selection.h"

#include <cstdlib>
#include <cstring>

#include "listing/name_table.h"
#include "support/paths.h"
#include "run/program.h"
#include "listing/records.h"
#include "run/settings.h"
#include "support/text.h"

static const char syscalls_name[] = "SYSCALLS.c";

// True when name begins with directory and a separator follows it.
static bool begins_with_directory(const char* name, const char* directory) {
    size_t length = strlen(directory);
    // A directory text that ends in a separator matches nothing: for "/" and "/a.c", name[1] is
    // 'a', not a separator.
    return strncmp(name, directory, length) == 0 && is_separator(name[length]);
}

bool in_system_include_dir(const char* name) {
    if (!is_absolute_name(name)) abort();
    for (const IncludeDir* row = system_include_dirs; row->directory; row++)
        if (begins_with_directory(name, row->directory)) return true;
    return false;
}

bool is_syscalls_file(const SourceFile* file) {
    const char* name = file->entry->key;
    size_t length = strlen(name);
    size_t suffix = sizeof syscalls_name - 1;
    // No separator is needed before the suffix, so any name ending in SYSCALLS.c counts, including
    // a name of exactly ten characters.
    return length >= suffix && strcmp(name + length - suffix, syscalls_name) == 0;
}

bool in_listed_directory(const char* name) {
    for (const StringList* d = directory_list; d; d = d->next) {
        if (!begins_with_directory(name, d->text)) continue;
        const char* rest = name + strlen(d->text) + 1;
        // The directory and its separator are skipped, and any further separator means a
        // subdirectory: "sub/a.c" is left under "c:/src", so "c:/src/sub/a.c" is not listed.
        if (!strpbrk(rest, "/\\")) return true;
    }
    return false;
}

bool is_excluded(const char* name) {
    size_t length = strlen(name);
    for (const StringList* x = exclude_list; x; x = x->next) {
        size_t pattern = strlen(x->text);
        // The name must be strictly longer than the pattern and have a separator before it, so
        // neither "a.c" itself nor "ba.c" is excluded by the pattern "a.c".
        if (length > pattern && strcmp(name + length - pattern, x->text) == 0 &&
            is_separator(name[length - pattern - 1]))
            return true;
    }
    return false;
}

bool needs_conversion(const SourceFile* file) { return running_program->needs_conversion(file); }
