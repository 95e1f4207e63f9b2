#include "ansify/cplusplus_rename.h"

#include <fcntl.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ansify/library_listing.h"
#include "support/diagnostics.h"
#include "listing/name_table.h"
#include "support/paths.h"
#include "run/settings.h"

void rename_to_cplusplus(NameEntry* entry) {
    const char* name = entry->key;
    size_t length = strlen(name);
    if (length < 2 || name[length - 2] != '.' || name[length - 1] != 'c') return;
    // The keys are absolute; a -B directory may not be.
    static const char* library_source =
        syscalls_path ? absolutize_name(nullptr, syscalls_path) : nullptr;
    if (library_source && strcasecmp(name, library_source) == 0) return;

    std::string new_name(name, length - 1);
    new_name += cplusplus_suffix;
    // A file that already has the new name is never replaced: the rename
    // fails like any other.
    if (renameat2(AT_FDCWD, name, AT_FDCWD, new_name.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        const char* old_short = shorten_name(name);
        report("%s: warning: can't rename file `%s' to `%s': %s\n", program_name, old_short,
               shorten_name(new_name.c_str()), error_text(error));
        error_count++;
    }
}
