#include "support/captured_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/file_io.h"

extern char** environ;

namespace {

// Waits for pid to end and fills in how it ended.
void collect(pid_t pid, CapturedRun* run) {
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended == pid && WIFEXITED(status)) run->exit_code = WEXITSTATUS(status);
}

// Spawns arguments, in directory when one is given, with standard output
// to /dev/null and standard error to error_fd; 0 when it started, else the
// error number.
int spawn_with_errors_to(const std::vector<std::string>& arguments, const char* directory,
                         int error_fd, int read_end, pid_t* pid) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (int failure = posix_spawn_file_actions_init(&actions)) return failure;
    int failure = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!failure) failure = posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    if (!failure) failure = posix_spawn_file_actions_addclose(&actions, error_fd);
    if (!failure) failure = posix_spawn_file_actions_addclose(&actions, read_end);
    if (!failure && directory)
        failure = posix_spawn_file_actions_addchdir_np(&actions, directory);
    if (!failure) failure = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

}  // namespace

CapturedRun run_capturing_errors(const std::vector<std::string>& arguments,
                                 const char* directory) {
    CapturedRun run;
    int pipe_ends[2];
    if (arguments.empty() || pipe(pipe_ends) != 0) return run;
    pid_t pid;
    int failure = spawn_with_errors_to(arguments, directory, pipe_ends[1], pipe_ends[0], &pid);
    // The child holds its own copy of the write end: the read below ends
    // when the child does.
    close(pipe_ends[1]);
    if (failure) {
        close(pipe_ends[0]);
        return run;
    }
    run.started = true;
    bool read_whole = read_to_end(pipe_ends[0], &run.errors) == 0;
    close(pipe_ends[0]);
    collect(pid, &run);
    if (!read_whole) run.exit_code = -1;
    return run;
}
