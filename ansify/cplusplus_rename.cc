#include "ansify/cplusplus_rename.h"

#include <fcntl.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "editing/file_selection.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"

// The suffix that replaces ".c"'s "c".
static const char cplusplus_suffix[] = "cc";

void rename_to_cplusplus(const SourceFile& file, const std::vector<const char*>& directories,
                         const std::vector<const char*>& excludes, const char* library_source) {
    const char* name = file.entry->key;
    // A file whose rewrite failed may still hold its old text, and one
    // outside the listed directories (included from elsewhere) is not the
    // run's to rename; nor is one the user excluded.
    if (file.edit_failed || !in_listed_directory(directories, name) || is_excluded(excludes, name))
        return;
    size_t length = strlen(name);
    if (length < 2 || name[length - 2] != '.' || name[length - 1] != 'c') return;
    if (library_source && strcasecmp(name, library_source) == 0) return;

    std::string new_name(name, length - 1);
    new_name += cplusplus_suffix;
    // A file that already has the new name is never replaced: the rename
    // fails like any other.
    if (renameat2(AT_FDCWD, name, AT_FDCWD, new_name.c_str(), RENAME_NOREPLACE) != 0) {
        int error_number = errno;
        const char* old_short = shorten_name(name);
        error("warning: can't rename file `%s' to `%s': %s\n", old_short,
              shorten_name(new_name.c_str()), error_text(error_number));
    }
}
