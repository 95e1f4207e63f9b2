#include "support/subprocess.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "support/stall_watch.h"
#include "support/temporary_files.h"

extern char** environ;

namespace {

struct RunnerState {
    int last_child_id = 0;
    int last_status = 0;
    int last_collected_id = 0;
    int last_wait_error = 0;  // errno of a wait for the last child that failed, or 0
};

RunnerState runner;

// The children started and not yet collected. A signal handler walks them,
// so they change only while the cleanup signals are blocked.
std::vector<pid_t>& running_children() {
    static std::vector<pid_t>* children = new std::vector<pid_t>;
    return *children;
}

void add_running(pid_t pid) {
    CleanupSignalsBlocked blocked;
    running_children().push_back(pid);
}

void remove_running(pid_t pid) {
    CleanupSignalsBlocked blocked;
    std::vector<pid_t>& children = running_children();
    children.erase(std::remove(children.begin(), children.end(), pid), children.end());
}

// Sends signal to the process group of the child pid, which each child
// leads; to the child alone when its group is not made yet.
void signal_group(pid_t pid, int signal) {
    if (kill(-pid, signal) != 0) (void)kill(pid, signal);
}

// Stops every child still running, with every process of its group (the
// compiler below the driver), and waits for each, so that none goes on
// writing a listing after the run has ended; a group that outlives its
// leader by a second is killed. Only calls that are safe in a signal
// handler.
void stop_children() {
    std::vector<pid_t>& children = running_children();
    for (pid_t pid : children) signal_group(pid, SIGTERM);
    for (pid_t pid : children) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (pid_t pid : children) {
        struct timespec pause = {0, 10 * 1000 * 1000};
        for (int tries = 0; tries < 100 && kill(-pid, 0) == 0; tries++) nanosleep(&pause, nullptr);
        (void)kill(-pid, SIGKILL);
    }
    children.clear();
}

void clean_up_at_exit() {
    stop_children();
    remove_all_temporaries();
}

// Ends the run on a signal: children stopped, temporary files removed, and
// the process ended by the same signal, so that the shell sees it.
void clean_up_on_signal(int signal) {
    int saved_errno = errno;
    stop_children();
    remove_all_temporaries();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    (void)sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
    (void)raise(signal);
    errno = saved_errno;
}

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

// The environment of a child of setup: ours, with setup's entry in place
// of one of the same name.
std::vector<char*> child_environment(const ChildSetup& setup) {
    std::vector<char*> entries;
    std::string_view entry = setup.environment_entry;
    std::string_view name = entry.substr(0, entry.find('=') + 1);
    for (char** e = environ; *e; e++)
        if (!std::string_view(*e).starts_with(name)) entries.push_back(*e);
    entries.push_back(const_cast<char*>(setup.environment_entry));
    entries.push_back(nullptr);
    return entries;
}

// Starts program with argv, the file actions (null: none) and the
// environment, as the leader of a process group of its own, which the run
// ends with it; 0, or the error number of the call that failed.
int spawn_in_own_group(pid_t* pid, const char* program, const posix_spawn_file_actions_t* actions,
                       char* const argv[], char* const environment[]) {
    posix_spawnattr_t attributes;
    if (int error = posix_spawnattr_init(&attributes)) return error;
    int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0) error = posix_spawnp(pid, program, actions, &attributes, argv, environment);
    // Destroying only frees what the attributes hold.
    posix_spawnattr_destroy(&attributes);
    return error;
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
    std::vector<char*> environment;
    if (setup.environment_entry) environment = child_environment(setup);
    char** child_environ = setup.environment_entry ? environment.data() : environ;
    if (error == 0) error = spawn_in_own_group(&pid, program, &actions, argv, child_environ);
    // Destroying only frees what the actions hold: its failure would leak a
    // little memory, and cannot undo a start, whose child must be collected.
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    add_running(pid);
    watch_progress(pid);
    return pid;
}

int wait_started_child(int pid, int* status) {
    await_progress(pid);
    int wait_status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &wait_status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0 && pid > 0) {
        // A child the run has lost track of could go on writing after the
        // files it writes are removed: it is stopped, and waited for once
        // more, before the failure is reported.
        int failure = errno;
        if (kill(pid, SIGTERM) == 0)
            while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
            }
        remove_running(pid);
        errno = failure;
    }
    if (ended < 0) return -1;
    remove_running(ended);
    forget_watch(ended);
    *status = encode_status(wait_status);
    return ended;
}

size_t processor_count() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? online : 1;
}

bool child_has_ended(int pid) {
    siginfo_t info = {};
    int result;
    do {
        result = waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result < 0 || info.si_pid == pid;
}

int spawn_child(const char* program, char* const argv[], const char** error_format,
                const char** error_argument) {
    runner.last_child_id++;
    if (runner.last_child_id < 0) runner.last_child_id = 1;

    pid_t pid;
    int error = spawn_in_own_group(&pid, program, nullptr, argv, environ);
    if (error != 0) {
        *error_format = "installation problem, cannot exec `%s'";
        *error_argument = program;
        errno = error;
        return -1;
    }
    add_running(pid);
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

void install_run_cleanup() {
    // Exit handlers run on the fatal paths too, after their message.
    if (atexit(clean_up_at_exit) != 0) abort();
    for (int signal : cleanup_signals) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) != 0) abort();
        // A signal the run was started to ignore (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = clean_up_on_signal;
        sigfillset(&action.sa_mask);
        if (sigaction(signal, &action, nullptr) != 0) abort();
    }
}
