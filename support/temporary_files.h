// The files and directories a run makes for its own use and must not leave
// behind: each is made fresh (never through a name that exists already) and
// registered, so that an exit, a fatal error or a signal removes it.
#pragma once

#include <signal.h>

#include <string>

// The signals on which a run stops its children and removes what it made.
inline constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks the cleanup signals for its life: the lists their handler walks
// change only while it cannot run.
class CleanupSignalsBlocked {
  public:
    CleanupSignalsBlocked();
    ~CleanupSignalsBlocked();
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

  private:
    sigset_t old_;
};

// The directory for temporary files: TMPDIR when it is set and not empty,
// else /tmp.
std::string temporary_directory();

// A fresh file in the temporary directory, open for reading and writing and
// already removed, so that nothing is left even after SIGKILL: for a
// child's captured output. -1 with errno set on failure.
int open_anonymous_temporary();

// Makes a fresh, private (mode 0700) directory named prefix followed by six
// random characters, and registers it. Empty, with errno set, on failure.
std::string make_temporary_directory(const std::string& prefix);

// Makes a fresh file from pattern (mkstemps: six 'X's followed by
// suffix_length characters), registers it and returns its descriptor; the
// name goes to *name. -1 with errno set on failure.
int make_temporary_file(std::string pattern, int suffix_length, std::string* name);

// Registers path (a file or a directory) as made by this run, to be removed
// at exit, on a fatal error and on SIGINT, SIGTERM or SIGHUP.
void register_temporary(const std::string& path);

// Forgets path: it was renamed into place or removed already.
void forget_temporary(const std::string& path);

// Removes the registered path and forgets it; true when it is gone (also
// when it was gone already), else false with errno set.
bool remove_temporary_path(const std::string& path);

// Removes every registered path, the latest first (so a directory's files
// go before it). Safe to call from a signal handler.
void remove_all_temporaries();

// remove_all_temporaries, and the registry emptied: for a process that runs
// the program input after input (the fuzz harness), where an exit ends each
// run.
void remove_and_forget_all_temporaries();
