#include "support/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "run/settings.h"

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

TEST(WriteFully, FailureIsReportedOnce) {
    program_name = "knrify";
    working_directory = "/";
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_fully(fd, "data", 4, "/dev/full"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "knrify: error writing file `/dev/full': No space left on device\n");
    close(fd);

    fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(write_fully(fd, "data", 4, "/dev/null"));
    close(fd);
}

}  // namespace
