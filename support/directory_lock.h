// One run at a time in a directory: a run holds an exclusive flock on a lock
// file in each directory it writes, from before its first listing to its
// end, when the file is removed. A run that finds a directory locked waits
// for it, saying so, or fails at once.
#pragma once

#include <string>
#include <vector>

// The name of the lock file in each directory.
inline constexpr char lock_file_name[] = ".ansify-knrify.lock";

// Takes the lock of each of directories (absolute names), in the order of
// their names so that two runs never wait for each other in a circle. A
// directory that does not exist, or that this user may not write in, is not
// locked: the run writes nothing there. A locked directory is waited for, after a line that says
// so, or, with no_wait, fails the run at once. Returns false after
// reporting a failure (or, with no_wait, a directory locked by another
// run); the locks taken stay until the process ends.
bool lock_directories(std::vector<std::string> directories, bool no_wait);
