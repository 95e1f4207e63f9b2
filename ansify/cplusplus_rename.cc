#include "ansify/cplusplus_rename.h"

#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <unistd.h>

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

namespace {

// Renames from to to, never over a file that has the name already;
// false after reporting a failure.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int error_number = errno;
    error("warning: can't rename file `%s' to `%s': %s\n", shorten_name(from.c_str()),
          shorten_name(to.c_str()), error_text(error_number));
    return false;
}

// The text of the symbolic link name, or empty when it is none.
std::string link_text(const char* name) {
    char text[PATH_MAX];
    ssize_t length = readlink(name, text, sizeof text);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text) return "";
    return std::string(text, length);
}

// True when name is a symbolic link whose text names a file ending in ".c".
bool is_link_to_c_file(const char* name) {
    std::string text = link_text(name);
    return text.size() >= 2 && text.ends_with(".c");
}

// Renames the file the link name points to, then the link, to their C++
// names, the link pointing at the renamed file: the source stays where its
// text is, and the link keeps leading to it. A failure puts back what was
// renamed.
void rename_link_and_target(const char* name, const std::string& new_name) {
    std::string text = link_text(name);
    std::string target = text;
    // A relative link text names a file in the link's directory.
    if (target[0] != '/') target.insert(0, name, strrchr(name, '/') + 1 - name);
    std::string new_target = target + "c";
    if (!rename_no_replace(target, new_target)) return;
    if (symlink((text + "c").c_str(), new_name.c_str()) != 0) {
        int error_number = errno;
        error("warning: can't make the link `%s': %s\n", shorten_name(new_name.c_str()),
              error_text(error_number));
        (void)rename(new_target.c_str(), target.c_str());
        return;
    }
    if (unlink(name) != 0)
        error("warning: can't remove the link `%s': %s\n", shorten_name(name), error_text(errno));
}

}  // namespace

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
    if (is_link_to_c_file(name)) {
        rename_link_and_target(name, new_name);
        return;
    }
    rename_no_replace(name, new_name);
}
