// Running child programs: one to completion, or several at once, each
// started without waiting and collected when it ends.
#pragma once

#include <cstddef>

// Runs program (looked up along PATH) with argv (argv[0] first, null at the
// end) and the current environment, and returns only after it has ended.
// Returns the new child id, or -1 with errno set and *error_format /
// *error_argument describing the failure.
int spawn_child(const char* program, char* const argv[], const char** error_format,
                const char** error_argument);

// Hands out the termination status of the child with this id, once: the exit
// code in bits 0-7, or the signal number in bits 8-17. Returns the id, or -1
// with errno ECHILD for an id that is not the last child or was collected,
// or with the error of the failed wait for it.
int wait_child(int child_id, int* status);

// Where a started child runs and where its output goes.
struct ChildSetup {
    const char* directory = nullptr;  // the child's working directory; null: ours
    int output_fd = -1;               // its standard output; -1: ours
    int error_fd = -1;                // its standard error; -1: ours
    // "NAME=value" in the child's environment beside ours, in place of
    // our NAME; null: our environment as it is.
    const char* environment_entry = nullptr;
};

// Starts program as spawn_child does, in the directory and with the output
// of setup, and returns without waiting: the child's process id, or -1 with
// errno set and *error_format / *error_argument describing the failure.
int start_child(const char* program, char* const argv[], const ChildSetup& setup,
                const char** error_format, const char** error_argument);

// Waits for the child with process id pid to end (pid -1: for any child)
// and sets *status in spawn_child's encoding. Returns the id of the child
// that ended, or -1 with errno set (ECHILD: no such child is left); a child
// named by pid that cannot be waited for is stopped first.
int wait_started_child(int pid, int* status);

// The number of processors this process may run on: the number of jobs
// when none is asked for.
size_t processor_count();

// True when the started child pid has ended (or cannot be asked about);
// it is left to be waited for, by wait_started_child.
bool child_has_ended(int pid);

// Makes the children started by start_child and spawn_child belong to the
// run: on SIGINT, SIGTERM or SIGHUP, and at exit (a fatal error), each one
// still running is sent SIGTERM and waited for, the run's temporary files
// are removed, and a signal then ends the process as it would have.
void install_run_cleanup();
