/*
 * Tests the child runner through sh -c scripts. spawn_child runs a script to completion, and
 * wait_child then hands out its status once; start_child and wait_started_child run children side
 * by side. Statuses are checked in the runner's encoding: the exit code in the low byte, or the
 * signal number shifted up by 8. The SIGCHLD test changes a process-wide disposition and puts it
 * back before asserting, so the tests after it still get their children's statuses.
 */
#include "support/subprocess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Runs script under sh -c to completion and returns spawn_child's id, or -1; the failure
// description is dropped.
int run(const char* script) {
    const char* format;
    const char* argument;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                    nullptr};
    return spawn_child("sh", argv, &format, &argument);
}

TEST(Subprocess, EachChildIsCollectedOnce) {
    int first = run("exit 0");
    int second = run("exit 3");
    ASSERT_GT(first, 0);
    // Each spawn_child call counts the id up by one, so the second run gets first + 1.
    EXPECT_EQ(second, first + 1);
    int status = -1;
    errno = 0;
    // Only the last child's status is kept. The first id is no longer the last, so wait_child
    // refuses it with ECHILD.
    EXPECT_EQ(wait_child(first, &status), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(wait_child(second, &status), second);
    EXPECT_EQ(status, 3);
    errno = 0;
    // Handing the status out once marks the id as collected, so asking again fails.
    EXPECT_EQ(wait_child(second, &status), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Subprocess, SignalGoesAboveTheExitCode) {
    int child = run("kill -SEGV $$");
    int status = -1;
    ASSERT_EQ(wait_child(child, &status), child);
    // encode_status puts the signal number at bit 8, so a shell ended by SIGSEGV (11 here) gives
    // 11 * 256.
    EXPECT_EQ(status, 11 * 256);
}

TEST(Subprocess, MissingProgramIsReported) {
    const char* format = nullptr;
    const char* argument = nullptr;
    char* argv[] = {const_cast<char*>("no-such-program-here"), nullptr};
    errno = 0;
    // Under SIGCHLD ignored, the wait inside spawn_child fails, and the failure is kept for
    // wait_child.
    EXPECT_EQ(spawn_child("no-such-program-here", argv, &format, &argument), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(format, "installation problem, cannot exec `%s'");
    EXPECT_STREQ(argument, "no-such-program-here");
}

TEST(Subprocess, FailedWaitIsHandedToTheWaiter) {
    // With SIGCHLD ignored the system reaps the child itself and the wait fails.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
    int child = run("exit 0");
    // spawn_child has already waited when it returns, so the disposition can be restored at once.
    ASSERT_EQ(sigaction(SIGCHLD, &saved, nullptr), 0);
    ASSERT_GT(child, 0);
    int status = -1;
    errno = 0;
    EXPECT_EQ(wait_child(child, &status), -1);
    EXPECT_EQ(errno, ECHILD);
    // When the stored wait error is handed out, status is left as it was.
    EXPECT_EQ(status, -1);
}

// Starts sh -c script with setup; the child's id.
int start(const char* script, const ChildSetup& setup) {
    const char* format;
    const char* argument;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                    nullptr};
    // Returns without waiting: the child's pid, or -1.
    return start_child("sh", argv, setup, &format, &argument);
}

// The content of the file open on fd, from its start.
std::string content(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got;
    // The child wrote through the same open file, whose offset now sits at its end, so reading
    // starts again from offset 0.
    if (lseek(fd, 0, SEEK_SET) != 0) return "(lseek failed)";
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
}

TEST(Subprocess, StartedChildrenRunInTheirDirectoryAndAreCollectedAsTheyEnd) {
    FILE* output = tmpfile();
    FILE* errors = tmpfile();
    ASSERT_TRUE(output && errors);
    ChildSetup setup;
    setup.directory = "/";
    setup.output_fd = fileno(output);
    setup.error_fd = fileno(errors);
    int first = start("pwd; echo said >&2; exit 4", setup);
    int second = start("kill -TERM $$", ChildSetup{});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    int statuses[2] = {-1, -1};
    for (int collected = 0; collected < 2; collected++) {
        int status = -1;
        // With pid -1, whichever child ends first is collected. No order is assumed, and each
        // status goes to the slot of its pid.
        int pid = wait_started_child(-1, &status);
        ASSERT_TRUE(pid == first || pid == second) << pid;
        statuses[pid == first ? 0 : 1] = status;
    }
    EXPECT_EQ(statuses[0], 4);
    EXPECT_EQ(statuses[1], 15 * 256);
    errno = 0;
    int status;
    // With both children collected, none is left, so the wait fails with ECHILD.
    EXPECT_EQ(wait_started_child(-1, &status), -1);
    EXPECT_EQ(errno, ECHILD);
    // pwd prints "/" only if the chdir file action took effect in the child.
    EXPECT_EQ(content(fileno(output)), "/\n");
    EXPECT_EQ(content(fileno(errors)), "said\n");
    EXPECT_EQ(fclose(output), 0);
    EXPECT_EQ(fclose(errors), 0);
}

TEST(Subprocess, AMissingDirectoryIsAFailureToStart) {
    ChildSetup setup;
    setup.directory = "/no/such/directory";
    errno = 0;
    EXPECT_EQ(start("exit 0", setup), -1);
    // The chdir action fails inside the spawn, so start_child returns -1 with that error in errno.
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
