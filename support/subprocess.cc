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

}  // namespace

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
    int wait_status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &wait_status, 0);
    } while (ended < 0 && errno == EINTR);
    // The program did start; a failed wait is wait_child's to report.
    runner.last_wait_error = ended < 0 ? errno : 0;
    runner.last_status = encode_status(wait_status);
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
