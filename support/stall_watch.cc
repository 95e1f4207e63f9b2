#include "support/stall_watch.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A watched child: what its processes had done when last looked at, and
// since when.
struct Watch {
    unsigned long long progress = 0;
    long since = 0;     // seconds on the monotonic clock
    long ended_at = 0;  // when it was sent SIGTERM for making no progress; 0: never
};

std::map<pid_t, Watch>& watches() {
    static std::map<pid_t, Watch>* watched = new std::map<pid_t, Watch>;
    return *watched;
}

std::set<pid_t>& stalled() {
    static std::set<pid_t>* ended = new std::set<pid_t>;
    return *ended;
}

long now_seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}

// A process of the system: its parent and what it has done so far.
struct ProcessWork {
    pid_t parent = 0;
    unsigned long long work = 0;  // clock ticks of processor time, and bytes read and written
};

// The processor time and the bytes read and written by process pid, from
// /proc; false when it is gone.
bool read_work(pid_t pid, ProcessWork* process) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = fopen(path, "re");
    if (!file) return false;
    char line[1024];
    bool read = fgets(line, sizeof line, file) != nullptr;
    fclose(file);
    // The fields after the name in parentheses, which may hold anything.
    const char* after = read ? strrchr(line, ')') : nullptr;
    unsigned long long times[4];
    int parent;
    if (!after || sscanf(after + 2, "%*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %llu %llu",
                         &parent, &times[0], &times[1], &times[2], &times[3]) != 5)
        return false;
    process->parent = parent;
    process->work = times[0] + times[1] + times[2] + times[3];
    snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(pid));
    // Not every system lets a process read it; the times then have to do.
    if (FILE* io = fopen(path, "re")) {
        unsigned long long bytes;
        char name[32];
        while (fscanf(io, "%31[^:]: %llu\n", name, &bytes) == 2)
            if (strcmp(name, "rchar") == 0 || strcmp(name, "wchar") == 0) process->work += bytes;
        fclose(io);
    }
    return true;
}

// What every process of the system has done, by process id.
std::map<pid_t, ProcessWork> all_work() {
    std::map<pid_t, ProcessWork> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (const struct dirent* entry = readdir(proc)) {
        char* end;
        long pid = strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0) continue;
        ProcessWork work;
        if (read_work(static_cast<pid_t>(pid), &work)) processes[static_cast<pid_t>(pid)] = work;
    }
    closedir(proc);
    return processes;
}

// What the child root and every process below it have done.
unsigned long long tree_work(const std::map<pid_t, ProcessWork>& processes, pid_t root) {
    unsigned long long total = 0;
    std::vector<pid_t> tree = {root};
    for (size_t i = 0; i < tree.size(); i++) {
        auto found = processes.find(tree[i]);
        if (found != processes.end()) total += found->second.work;
        for (const auto& [pid, work] : processes)
            if (work.parent == tree[i]) tree.push_back(pid);
    }
    return total;
}

// Looks at the watched children of targets: one that made no progress for
// bound seconds is sent SIGTERM with its process group, and SIGKILL two
// seconds later.
void look_at(const std::vector<pid_t>& targets, int bound) {
    std::map<pid_t, ProcessWork> processes = all_work();
    long now = now_seconds();
    for (pid_t pid : targets) {
        Watch& watch = watches()[pid];
        unsigned long long progress = tree_work(processes, pid);
        if (progress != watch.progress) {
            watch.progress = progress;
            watch.since = now;
            continue;
        }
        if (!watch.ended_at && now - watch.since >= bound) {
            watch.ended_at = now;
            stalled().insert(pid);
            if (kill(-pid, SIGTERM) != 0) (void)kill(pid, SIGTERM);
        } else if (watch.ended_at && now - watch.ended_at >= 2) {
            if (kill(-pid, SIGKILL) != 0) (void)kill(pid, SIGKILL);
        }
    }
}

// A descriptor that becomes readable when the process pid ends, or -1.
int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

int stall_bound() {
    static int bound = [] {
        const char* text = getenv(stall_variable);
        if (!text || !*text) return 60;
        char* end;
        long seconds = strtol(text, &end, 10);
        return *end || seconds < 0 ? 60 : static_cast<int>(std::min(seconds, 1L << 20));
    }();
    return bound;
}

void watch_progress(pid_t pid) {
    // A process id is used again once its process is collected.
    stalled().erase(pid);
    if (stall_bound() > 0) watches()[pid] = Watch{0, now_seconds(), 0};
}

void forget_watch(pid_t pid) { watches().erase(pid); }

void await_progress(pid_t pid) {
    int bound = stall_bound();
    if (bound <= 0) return;
    for (;;) {
        std::vector<pid_t> targets;
        for (const auto& [watched, watch] : watches())
            if (pid < 0 || watched == pid) targets.push_back(watched);
        if (targets.empty()) return;
        std::vector<struct pollfd> ends;
        for (pid_t target : targets) {
            int fd = open_pidfd(target);
            // Without a descriptor to wait on, the wait that follows blocks.
            if (fd < 0) break;
            ends.push_back({fd, POLLIN, 0});
        }
        int ready = ends.size() == targets.size() ? poll(ends.data(), ends.size(), 1000) : 1;
        bool interrupted = ready < 0 && errno == EINTR;
        for (const struct pollfd& end : ends) close(end.fd);
        // Ended, or a failure that the wait that follows reports.
        if (ready != 0 && !interrupted) return;
        look_at(targets, bound);
    }
}

bool child_stalled(pid_t pid) { return stalled().count(pid) > 0; }
