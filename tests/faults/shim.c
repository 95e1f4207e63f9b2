/* Fault injection for the converters and the compiler driver, loaded with
 * LD_PRELOAD. Build: cc -shared -fPIC -o shim.so shim.c -ldl
 *
 * Each process counts its own calls of the functions below (a new program
 * image starts again from zero). Settings, all from the environment:
 *
 *   FAULT_PROCESS=NAME  only the process whose program is NAME (basename of
 *                       /proc/self/exe or of argv[0]) counts and injects;
 *                       unset: every process does
 *   FAULT_CALL=KIND     the kind of call to break (a name from kinds[])
 *   FAULT_NTH=N         break the N-th call of that kind (1 is the first)
 *   FAULT_ERRNO=E       errno of the failure: a name such as ENOSPC or a
 *                       number (default EIO)
 *   FAULT_ACTION=A      "fail" (default): the call fails with FAULT_ERRNO;
 *                       "kill": the process gets SIGKILL just before the call;
 *                       "short" (write only): the call writes only the first
 *                       half of the bytes (all of a single byte); other
 *                       kinds of call take it for "fail"
 *   FAULT_COUNT_FILE=F  the first counting process creates F and keeps the
 *                       number of calls of each kind in it, one "KIND N"
 *                       line each, rewritten at every call so that it holds
 *                       even after a kill
 *
 * A failed call does nothing, except close, which (as on Linux after EIO or
 * EINTR) still releases the descriptor. The mkstemp family is broken at its
 * own entry: glibc opens the file through an internal call that no
 * preloaded open can see. posix_spawn and posix_spawnp count as "spawn" and
 * fail by returning the error number, as they do; realpath fails with a
 * null result. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

enum kind { WRITE, READ, OPEN, OPENAT, CLOSE, FSYNC, FCHMOD, LINK, UNLINK, RENAME, RENAMEAT2,
            MKSTEMP, STAT, FSTAT, ACCESS, REALPATH, LSEEK, SPAWN, WAITPID, KIND_COUNT };
static const char* const kinds[KIND_COUNT] = {
    "write",  "read",   "open",   "openat",    "close",   "fsync",    "fchmod",
    "link",   "unlink", "rename", "renameat2", "mkstemp", "stat",     "fstat",
    "access", "realpath", "lseek", "spawn",    "waitpid"};

static int active;            /* this process counts calls */
static int broken = -1;       /* the kind to break, or -1 */
static long nth;              /* which call of it */
static int fault_errno = EIO;
static const char* action = "fail";
static long counts[KIND_COUNT];
static int count_fd = -1;

static const struct { const char* name; int value; } errno_names[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EACCES", EACCES},
    {"EPERM", EPERM},   {"EROFS", EROFS},   {"EEXIST", EEXIST}, {"ENOENT", ENOENT},
    {"EINTR", EINTR},   {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM}, {"EXDEV", EXDEV},
    {"EBUSY", EBUSY},   {"EMLINK", EMLINK}, {"EOPNOTSUPP", EOPNOTSUPP}};

static int parse_errno(const char* text) {
    for (size_t i = 0; i < sizeof errno_names / sizeof errno_names[0]; i++)
        if (strcmp(text, errno_names[i].name) == 0) return errno_names[i].value;
    int value = atoi(text);
    return value > 0 ? value : EIO;
}

static const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int is_chosen_process(const char* wanted) {
    if (!wanted || !*wanted) return 1;
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
        if (strcmp(base_name(exe), wanted) == 0) return 1;
    }
    return strcmp(program_invocation_short_name, wanted) == 0;
}

__attribute__((constructor)) static void start(void) {
    if (!is_chosen_process(getenv("FAULT_PROCESS"))) return;
    const char* call = getenv("FAULT_CALL");
    for (int k = 0; call && k < KIND_COUNT; k++)
        if (strcmp(call, kinds[k]) == 0) broken = k;
    const char* n = getenv("FAULT_NTH");
    nth = n ? atol(n) : 0;
    const char* e = getenv("FAULT_ERRNO");
    if (e) fault_errno = parse_errno(e);
    if (getenv("FAULT_ACTION")) action = getenv("FAULT_ACTION");
    const char* file = getenv("FAULT_COUNT_FILE");
    /* Opened before counting starts, so this open is not counted. */
    if (file && *file) count_fd = open(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    active = 1;
}

static void save_counts(void) {
    char text[64 * KIND_COUNT];
    size_t used = 0;
    /* Fixed width, so that each rewrite covers the previous one whole. */
    for (int k = 0; k < KIND_COUNT; k++)
        used += snprintf(text + used, sizeof text - used, "%-10s %12ld\n", kinds[k], counts[k]);
    int saved = errno;
    (void)!pwrite(count_fd, text, used, 0);
    errno = saved;
}

/* Counts a call of kind; true when this call is the one to break (after a
 * kill has been carried out, nothing returns). */
static int should_fail(enum kind k) {
    if (!active) return 0;
    counts[k]++;
    if (count_fd >= 0) save_counts();
    if ((int)k != broken || counts[k] != nth) return 0;
    if (strcmp(action, "kill") == 0) raise(SIGKILL);
    return 1;
}

#define REAL(name) \
    static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)
#define FAIL_IF(k) \
    if (should_fail(k)) { \
        errno = fault_errno; \
        return -1; \
    }

ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write);
    if (should_fail(WRITE)) {
        if (strcmp(action, "short") == 0)
            return real_write(fd, buffer, count > 1 ? count / 2 : count);
        errno = fault_errno;
        return -1;
    }
    return real_write(fd, buffer, count);
}

ssize_t read(int fd, void* buffer, size_t count) {
    REAL(read);
    FAIL_IF(READ);
    return real_read(fd, buffer, count);
}

/* The mode argument exists only when the flags create a file. */
static mode_t mode_argument(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
    REAL(open);
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    FAIL_IF(OPEN);
    return real_open(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    FAIL_IF(OPENAT);
    return real_openat(directory, path, flags, mode);
}

int close(int fd) {
    REAL(close);
    if (should_fail(CLOSE)) {
        (void)real_close(fd);
        errno = fault_errno;
        return -1;
    }
    return real_close(fd);
}

int fsync(int fd) {
    REAL(fsync);
    FAIL_IF(FSYNC);
    return real_fsync(fd);
}

int fchmod(int fd, mode_t mode) {
    REAL(fchmod);
    FAIL_IF(FCHMOD);
    return real_fchmod(fd, mode);
}

int link(const char* from, const char* to) {
    REAL(link);
    FAIL_IF(LINK);
    return real_link(from, to);
}

int unlink(const char* path) {
    REAL(unlink);
    FAIL_IF(UNLINK);
    return real_unlink(path);
}

int rename(const char* from, const char* to) {
    REAL(rename);
    FAIL_IF(RENAME);
    return real_rename(from, to);
}

int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned flags) {
    REAL(renameat2);
    FAIL_IF(RENAMEAT2);
    return real_renameat2(from_directory, from, to_directory, to, flags);
}

int stat(const char* path, struct stat* status) {
    REAL(stat);
    FAIL_IF(STAT);
    return real_stat(path, status);
}

int fstat(int fd, struct stat* status) {
    REAL(fstat);
    FAIL_IF(FSTAT);
    return real_fstat(fd, status);
}

/* The mkstemp family shares one count. */
int mkstemp(char* template) {
    REAL(mkstemp);
    FAIL_IF(MKSTEMP);
    return real_mkstemp(template);
}

int mkstemps(char* template, int suffix_length) {
    REAL(mkstemps);
    FAIL_IF(MKSTEMP);
    return real_mkstemps(template, suffix_length);
}

int mkostemp(char* template, int flags) {
    REAL(mkostemp);
    FAIL_IF(MKSTEMP);
    return real_mkostemp(template, flags);
}

int mkostemps(char* template, int suffix_length, int flags) {
    REAL(mkostemps);
    FAIL_IF(MKSTEMP);
    return real_mkostemps(template, suffix_length, flags);
}

int access(const char* path, int mode) {
    REAL(access);
    FAIL_IF(ACCESS);
    return real_access(path, mode);
}

char* realpath(const char* path, char* resolved) {
    REAL(realpath);
    if (should_fail(REALPATH)) {
        errno = fault_errno;
        return NULL;
    }
    return real_realpath(path, resolved);
}

off_t lseek(int fd, off_t offset, int whence) {
    REAL(lseek);
    FAIL_IF(LSEEK);
    return real_lseek(fd, offset, whence);
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    REAL(posix_spawn);
    if (should_fail(SPAWN)) return fault_errno;
    return real_posix_spawn(pid, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    REAL(posix_spawnp);
    if (should_fail(SPAWN)) return fault_errno;
    return real_posix_spawnp(pid, file, actions, attributes, argv, envp);
}

pid_t waitpid(pid_t pid, int* status, int options) {
    REAL(waitpid);
    FAIL_IF(WAITPID);
    return real_waitpid(pid, status, options);
}
