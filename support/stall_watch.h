// Compiles that make no progress: a child of the run whose processes (the
// driver and all below it) use no processor time and read or write nothing
// for a bound of seconds, a compile blocked on a header that is a FIFO, say,
// is ended (SIGTERM to its process group, SIGKILL two seconds later), and
// the one who waits for it is told. The bound is 60 seconds, or the number
// of seconds in the environment variable named below (0: no bound).
#pragma once

#include <sys/types.h>

// The environment variable that sets the bound, in seconds.
inline constexpr char stall_variable[] = "ANSIFY_STALL_SECONDS";

// The bound in seconds; 0 when there is none.
int stall_bound();

// Starts watching the child pid, started just now.
void watch_progress(pid_t pid);

// Stops watching the child pid, which was collected.
void forget_watch(pid_t pid);

// Returns once the watched child pid (-1: any watched child) has ended or
// may have, ending every watched child that made no progress for the bound
// meanwhile. Returns at once when there is no bound or nothing to watch.
void await_progress(pid_t pid);

// True when the run ended the child pid for making no progress.
bool child_stalled(pid_t pid);
