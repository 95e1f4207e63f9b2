#include "support/subprocess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {

struct RunnerState {
    int last_child_id = 0;
    int last_status = 0;
    int last_collected_id = 0;
    int last_wait_error = 0;  // errno of a wait for the last child that failed, or 0
};

RunnerState runner;

// The status of an ended child in the runner's encoding.
int encode_status(int wait_status) {
    if (WIFSIGNALED(wait_status)) return (WTERMSIG(wait_status) & 0x3FF) << 8;
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status) & 0xFF;
    return 0;
}

// Adds setup's directory and output redirections to actions; 0, or the
// error number of the call that failed.
int add_setup(posix_spawn_file_actions_t* actions, const ChildSetup& setup) {
    if (setup.directory) {
        if (int error = posix_spawn_file_actions_addchdir_np(actions, setup.directory))
            return error;
    }
    if (setup.output_fd >= 0) {
        if (int error = posix_spawn_file_actions_adddup2(actions, setup.output_fd, 1)) return error;
    }
    if (setup.error_fd >= 0) {
        if (int error = posix_spawn_file_actions_adddup2(actions, setup.error_fd, 2)) return error;
    }
    return 0;
}

}  // namespace

int start_child(const char* program, char* const argv[], const ChildSetup& setup,
                const char** error_format, const char** error_argument) {
    *error_format = "installation problem, cannot exec `%s'";
    *error_argument = program;
    posix_spawn_file_actions_t actions;
    if (int error = posix_spawn_file_actions_init(&actions)) {
        errno = error;
        return -1;
    }
    pid_t pid = -1;
    int error = add_setup(&actions, setup);
    if (error == 0) error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    // Destroying only frees what the actions hold: its failure would leak a
    // little memory, and cannot undo a start, whose child must be collected.
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

int wait_started_child(int pid, int* status) {
    int wait_status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &wait_status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0) return -1;
    *status = encode_status(wait_status);
    return ended;
}

int spawn_child(const char* program, char* const argv[], const char** error_format,
                const char** error_argument) {
    runner.last_child_id++;
    if (runner.last_child_id < 0) runner.last_child_id = 1;

    pid_t pid;
    int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        *error_format = "installation problem, cannot exec `%s'";
        *error_argument = program;
        errno = error;
        return -1;
    }
    int status = 0;
    // The program did start; a failed wait is wait_child's to report.
    runner.last_wait_error = wait_started_child(pid, &status) < 0 ? errno : 0;
    runner.last_status = status;
    return runner.last_child_id;
}

int wait_child(int child_id, int* status) {
    if (child_id != runner.last_child_id || child_id == runner.last_collected_id) {
        errno = ECHILD;
        return -1;
    }
    runner.last_collected_id = child_id;
    if (runner.last_wait_error) {
        errno = runner.last_wait_error;
        return -1;
    }
    *status = runner.last_status;
    return child_id;
}
