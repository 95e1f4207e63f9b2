#include "support/subprocess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>

namespace {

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
    EXPECT_EQ(second, first + 1);
    int status = -1;
    errno = 0;
    EXPECT_EQ(wait_child(first, &status), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(wait_child(second, &status), second);
    EXPECT_EQ(status, 3);
    errno = 0;
    EXPECT_EQ(wait_child(second, &status), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Subprocess, SignalGoesAboveTheExitCode) {
    int child = run("kill -SEGV $$");
    int status = -1;
    ASSERT_EQ(wait_child(child, &status), child);
    EXPECT_EQ(status, 11 * 256);
}

TEST(Subprocess, MissingProgramIsReported) {
    const char* format = nullptr;
    const char* argument = nullptr;
    char* argv[] = {const_cast<char*>("no-such-program-here"), nullptr};
    errno = 0;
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
    ASSERT_EQ(sigaction(SIGCHLD, &saved, nullptr), 0);
    ASSERT_GT(child, 0);
    int status = -1;
    errno = 0;
    EXPECT_EQ(wait_child(child, &status), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(status, -1);
}

}  // namespace
