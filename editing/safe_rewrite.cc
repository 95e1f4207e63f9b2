#include "editing/safe_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"

std::string save_name_of(const char* path) {
    std::string name = path;
    // name.c is saved as name.sav; any other file keeps its whole name in
    // front of the suffix, so that name.h never takes the save name of name.c.
    if (name.ends_with(".c"))
        name.pop_back();
    else
        name += '.';
    return name + save_suffix;
}

// True for the errors of link on a file system that cannot give a file a
// second name.
static bool links_unsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Copies everything from the descriptor in to the descriptor out.
static int copy_contents(int in, int out) {
    char buffer[65536];
    for (;;) {
        long got = read_fully(in, buffer, sizeof buffer);
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (int error = write_fully(out, buffer, got)) return error;
    }
}

int copy_to_new_file(const char* from, const char* to) {
    int in = open(from, O_RDONLY);
    if (in < 0) return errno;
    struct stat status;
    if (fstat(in, &status) != 0) {
        int error = errno;
        (void)close(in);
        return error;
    }
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 07777);
    if (out < 0) {
        int error = errno;
        (void)close(in);
        return error;
    }
    int error = copy_contents(in, out);
    if (!error && fsync(out) != 0) error = errno;
    if (close(out) != 0 && !error) error = errno;
    // The input was only read: a failing close loses nothing.
    (void)close(in);
    // A partial copy is no save copy, and a later run would take one that
    // stays for the saved original.
    if (error && unlink(to) != 0)
        ::error("can't delete file `%s': %s\n", shorten_name(to), error_text(errno));
    return error;
}

// True when the files a and b hold the same bytes; false also when either
// cannot be read.
static bool same_contents(const char* a, const char* b) {
    std::string a_text, b_text;
    return read_whole_file(a, &a_text) == 0 && read_whole_file(b, &b_text) == 0 &&
           a_text == b_text;
}

// The numbered name of the nth further save copy: "SAVE.~N~".
static std::string numbered_save_name(const std::string& save_name, int n) {
    return save_name + ".~" + std::to_string(n) + "~";
}

// The save copy of path is taken and holds other text than the file
// (contents_path) about to be rewritten: that text goes to the first free
// numbered copy, unless one holds it already, and the warning says where,
// even under -q, since it was nowhere else. False after reporting a
// failure.
static bool keep_numbered_copy(const char* path, const char* contents_path,
                               const std::string& save_name) {
    for (int n = 1; n > 0; n++) {
        std::string numbered = numbered_save_name(save_name, n);
        int failure = copy_to_new_file(contents_path, numbered.c_str());
        if (!failure) {
            note("warning: file `%s' already saved in `%s'; its text before this run is kept "
                 "in `%s'\n",
                 shorten_name(path), shorten_name(save_name.c_str()),
                 shorten_name(numbered.c_str()));
            return true;
        }
        if (failure != EEXIST) {
            error("can't copy file `%s' to `%s': %s\n", shorten_name(path),
                  shorten_name(numbered.c_str()), error_text(failure));
            return false;
        }
        if (same_contents(numbered.c_str(), contents_path)) {
            warning("file `%s' already saved in `%s'\n", shorten_name(path),
                    shorten_name(numbered.c_str()));
            return true;
        }
    }
    error("can't find a free name for a save copy of `%s'\n", shorten_name(path));
    return false;
}

bool make_save_copy(const char* path, const char* contents_path, bool copy) {
    std::string save_name = save_name_of(path);
    // link refuses a taken name, so the test for an earlier save copy and
    // the making of this one are a single step. Where the file system has
    // no second names for a file, or the name is a symbolic link (whose
    // second name would be the link, not the contents), an exact copy takes
    // the save name.
    int failure = 0;
    if (copy || strcmp(path, contents_path) != 0)
        failure = copy_to_new_file(contents_path, save_name.c_str());
    else if (link(path, save_name.c_str()) != 0)
        failure = errno;
    if (links_unsupported(failure)) failure = copy_to_new_file(path, save_name.c_str());
    if (!failure) return true;
    if (failure == EEXIST) {
        // The first save copy stays as it is; only a text it does not hold
        // needs a copy of its own.
        if (!same_contents(save_name.c_str(), contents_path))
            return keep_numbered_copy(path, contents_path, save_name);
        warning("file `%s' already saved in `%s'\n", shorten_name(path),
                shorten_name(save_name.c_str()));
        return true;
    }
    error("can't link file `%s' to `%s': %s\n", shorten_name(path),
          shorten_name(save_name.c_str()), error_text(failure));
    return false;
}

void report_replace_failure(const char* path, const ReplaceFailure& failure) {
    const char* shown = shorten_name(path);
    const char* reason = error_text(failure.error);
    switch (failure.step) {
        case ReplaceStep::create:
            error("can't create/open output file `%s': %s\n", shown, reason);
            break;
        case ReplaceStep::mode:
            error("can't change mode of file `%s': %s\n", shown, reason);
            break;
        case ReplaceStep::write:
        case ReplaceStep::sync:
        case ReplaceStep::close:
            error("error writing file `%s': %s\n", shown, reason);
            break;
        case ReplaceStep::changed:
            error("file `%s' was changed by another program while it was converted; "
                  "it is left as it is\n", shown);
            break;
        case ReplaceStep::rename:
            error("can't rename a new version over file `%s': %s\n", shown, reason);
            break;
    }
    if (failure.cleanup_error)
        error("can't delete file `%s': %s\n", shorten_name(failure.temporary.c_str()),
              error_text(failure.cleanup_error));
}
