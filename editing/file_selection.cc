/*
 * Decides from a file's path whether a run may rewrite it. A file qualifies when it sits directly
 * in one of the -d directories, ends in .c or .h, and no -x pattern matches its trailing
 * components. selection_refusal explains in a message why a file fails the directory or exclusion
 * test. Separate checks recognise files under the system include directories and the SYSCALLS.c
 * file.
 */
#include "editing/file_selection.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "listing/name_table.h"
#include "support/paths.h"
#include "listing/records.h"
#include "support/text.h"

static const char syscalls_name[] = "SYSCALLS.c";

// True when name begins with directory and a separator follows it.
static bool begins_with_directory(const char* name, const char* directory) {
    size_t length = strlen(directory);
    // Requiring a separator after the prefix keeps a directory /src from matching /srcx/a.c.
    return strncmp(name, directory, length) == 0 && is_separator(name[length]);
}

bool in_system_include_dir(const char* name) {
    // Only absolute names are compared; a relative one aborts.
    if (!is_absolute_name(name)) abort();
    // system_include_dirs ends at a null entry.
    for (const char* const* directory = system_include_dirs; *directory; directory++)
        if (begins_with_directory(name, *directory)) return true;
    return false;
}

bool is_syscalls_file(const SourceFile* file) {
    const char* name = file->entry->key;
    size_t length = strlen(name);
    size_t suffix = sizeof syscalls_name - 1;
    // Any name ending in these characters matches, with or without a separator before them.
    return length >= suffix && strcmp(name + length - suffix, syscalls_name) == 0;
}

bool in_listed_directory(const std::vector<const char*>& directories, const char* name) {
    for (const char* directory : directories) {
        if (!begins_with_directory(name, directory)) continue;
        const char* rest = name + strlen(directory) + 1;
        // Only files directly inside the directory count: with -d /src, /src/a.c is in it and
        // /src/sub/a.c is not.
        if (!strpbrk(rest, "/\\")) return true;
    }
    return false;
}

// The first -x pattern the name ends in, beginning a component; null when
// there is none.
static const char* matching_exclude(const std::vector<const char*>& excludes, const char* name) {
    size_t length = strlen(name);
    for (const char* exclude : excludes) {
        size_t pattern = strlen(exclude);
        // The name must be strictly longer than the pattern and have a separator before the match.
        // With -x gen.c, /src/gen.c is excluded, while /src/xgen.c and the bare name gen.c are
        // not.
        if (length > pattern && strcmp(name + length - pattern, exclude) == 0 &&
            is_separator(name[length - pattern - 1]))
            return exclude;
    }
    return nullptr;
}

bool is_excluded(const std::vector<const char*>& excludes, const char* name) {
    return matching_exclude(excludes, name) != nullptr;
}

std::string selection_refusal(const std::vector<const char*>& directories,
                              const std::vector<const char*>& excludes, const char* name) {
    std::string reason;
    if (const char* exclude = matching_exclude(excludes, name)) {
        reason = "excluded by -x ";
        return reason.append(exclude);
    }
    // An empty reason means the directory test passes; the extension is not checked here.
    if (in_listed_directory(directories, name)) return reason;
    const char* last = name;
    for (const char* p = name; *p; p++)
        if (is_separator(*p)) last = p;
    // The root keeps its separator.
    std::string directory(name, last == name ? last + 1 : last);
    reason = "outside the directories of the run; -d ";
    return reason.append(shorten_name(directory.c_str())).append(" would include it");
}

bool may_be_edited(const std::vector<const char*>& directories,
                   const std::vector<const char*>& excludes, const char* name) {
    std::string_view path(name);
    // All three must hold, so may_be_edited returns false for a file in a listed directory with
    // any other extension.
    return in_listed_directory(directories, name) && !is_excluded(excludes, name) &&
           (path.ends_with(".c") || path.ends_with(".h"));
}
