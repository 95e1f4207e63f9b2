/*
 * Keeps a registry of the paths this run made, as heap copies in a vector that is allocated once
 * and never destroyed, so exit handlers and the signal handler can still walk it late in the
 * process's life. Every change to the registry happens while CleanupSignalsBlocked is alive, so
 * the handler never sees it half-changed. remove_all_temporaries only reads the registry. The make
 * functions create a file or directory and register it within one blocked stretch, so no signal
 * can arrive between the two.
 */
#include "support/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The registered paths, oldest first. A signal handler walks them, so they
// change only while the cleanup signals are blocked.
std::vector<char*>& registered() {
    static std::vector<char*>* paths = new std::vector<char*>;
    return *paths;
}

// Removes path, a file or an empty directory; true when it is gone, else
// false with errno set.
bool remove_path(const char* path) {
    // A path that is already gone counts as removed.
    if (unlink(path) == 0 || errno == ENOENT) return true;
    int unlink_error = errno;
    // unlink failed, so path may be a directory: rmdir is tried next.
    if (rmdir(path) == 0 || errno == ENOENT) return true;
    // When rmdir reports that path is no directory, the unlink error is the one that explains the
    // failure.
    if (errno == ENOTDIR) errno = unlink_error;
    return false;
}

}  // namespace

// The previous mask is saved in old_, and the destructor restores exactly that mask. A nested
// guard therefore leaves signals blocked until the outer guard ends.
CleanupSignalsBlocked::CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : cleanup_signals) sigaddset(&set, signal);
    // Fails only for a bad argument, which this is not.
    (void)sigprocmask(SIG_BLOCK, &set, &old_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() { (void)sigprocmask(SIG_SETMASK, &old_, nullptr); }

std::string temporary_directory() {
    const char* directory = getenv("TMPDIR");
    return directory && *directory ? directory : "/tmp";
}

int open_anonymous_temporary() {
    std::string name = temporary_directory() + "/ansify-output.XXXXXX";
    // mkostemp picks a fresh name and opens it exclusively; O_CLOEXEC keeps the descriptor out of
    // children.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // The name is removed at once. The open descriptor still reaches the data, and no name is left
    // behind.
    if (unlink(name.c_str()) != 0) {
        int failure = errno;
        (void)close(fd);
        (void)unlink(name.c_str());
        errno = failure;
        return -1;
    }
    return fd;
}

void register_temporary(const std::string& path) {
    static bool removal_at_exit = false;
    if (!removal_at_exit) {
        // A failed atexit leaves the flag false, so the next registration tries again.
        removal_at_exit = atexit(remove_all_temporaries) == 0;
    }
    char* copy = strdup(path.c_str());
    if (!copy) throw std::bad_alloc();
    CleanupSignalsBlocked blocked;
    registered().push_back(copy);
}

void forget_temporary(const std::string& path) {
    CleanupSignalsBlocked blocked;
    std::vector<char*>& paths = registered();
    // The search runs from the newest entry, so of a path registered twice, the latest entry is
    // dropped.
    auto found = std::find_if(paths.rbegin(), paths.rend(),
                              [&](const char* p) { return path == p; });
    if (found == paths.rend()) return;
    free(*found);
    // std::next(found).base() is the forward iterator to the same element that found points at.
    paths.erase(std::next(found).base());
}

std::string make_temporary_directory(const std::string& prefix) {
    std::string name = prefix + "XXXXXX";
    // The signals stay blocked from mkdtemp through registration.
    CleanupSignalsBlocked blocked;
    if (!mkdtemp(name.data())) return "";
    register_temporary(name);
    return name;
}

int make_temporary_file(std::string pattern, int suffix_length, std::string* name) {
    CleanupSignalsBlocked blocked;
    int fd = mkostemps(pattern.data(), suffix_length, O_CLOEXEC);
    if (fd < 0) return -1;
    register_temporary(pattern);
    *name = std::move(pattern);
    return fd;
}

bool remove_temporary_path(const std::string& path) {
    bool removed = remove_path(path.c_str());
    // errno is saved because forget_temporary could change it.
    int failure = errno;
    forget_temporary(path);
    errno = failure;
    return removed;
}

void remove_all_temporaries() {
    std::vector<char*>& paths = registered();
    // Entries are removed newest first, so files made in a registered directory go before it.
    // Nothing is freed or changed here.
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) (void)remove_path(*p);
}

void remove_and_forget_all_temporaries() {
    CleanupSignalsBlocked blocked;
    remove_all_temporaries();
    // The copies are freed and the list emptied only here.
    for (char* path : registered()) free(path);
    registered().clear();
}
