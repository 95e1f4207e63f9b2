#include "support/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/diagnostics.h"

namespace {

TEST(ReadFully, ShortFileGivesItsLength) {
    char name[] = "/tmp/file_io_test.XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "hello", 5), 5);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    char buffer[64];
    EXPECT_EQ(read_fully(fd, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(read_fully(fd, buffer, sizeof buffer), 0);
    close(fd);
    unlink(name);
    EXPECT_LT(read_fully(fd, buffer, sizeof buffer), 0);
}

void ignore_signal(int) {}

TEST(ReadFully, InterruptedReadIsRepeated) {
    // No SA_RESTART: the blocked read comes back with EINTR.
    struct sigaction action = {};
    action.sa_handler = ignore_signal;
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pthread_t reader = pthread_self();
    std::thread writer([&] {
        usleep(50000);
        pthread_kill(reader, SIGUSR1);
        usleep(50000);
        EXPECT_EQ(write(fds[1], "abc", 3), 3);
        usleep(20000);
        pthread_kill(reader, SIGUSR1);
        usleep(20000);
        EXPECT_EQ(write(fds[1], "defg", 4), 4);
        close(fds[1]);
    });
    char buffer[16];
    EXPECT_EQ(read_fully(fds[0], buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdefg");
    writer.join();
    close(fds[0]);
    sigaction(SIGUSR1, &saved, nullptr);
}

// The failure comes back as its error number, for the caller to report
// once, naming the file: write_fully itself says nothing.
TEST(WriteFully, FailureIsHandedToTheCaller) {
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStderr();
    int failure = write_fully(fd, "data", 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(failure, ENOSPC);
    EXPECT_STREQ(error_text(failure), "No space left on device");
    close(fd);

    fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_fully(fd, "data", 4), 0);
    close(fd);
}

TEST(ReadWholeFile, ReadsToTheEndWhateverTheStatusSays) {
    char name[] = "/tmp/file_io_test.XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::string written(100000, 'x');
    written += "end";
    ASSERT_EQ(write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size()));
    close(fd);
    std::string content = "stale";
    EXPECT_EQ(read_whole_file(name, &content), 0);
    EXPECT_EQ(content, written);
    unlink(name);

    // The system's status files have the size 0 and yet a content.
    EXPECT_EQ(read_whole_file("/proc/self/status", &content), 0);
    EXPECT_EQ(content.compare(0, 5, "Name:"), 0);
    EXPECT_EQ(content.back(), '\n');
}

}  // namespace
