// Running one child program to completion.
#pragma once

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
