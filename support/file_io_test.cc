/*
 * Tests the file helpers against real descriptors: temporary files, a pipe that a thread feeds
 * while signals interrupt the reader, /dev/full and /dev/null for writes, a /proc file whose
 * status gives size 0, and a directory holding a FIFO, a file and a link. Each test makes its own
 * files under /tmp and removes them when done.
 */
#include "support/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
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
    // At end of file read returns 0 at once, so read_fully gives 0, not an error.
    EXPECT_EQ(read_fully(fd, buffer, sizeof buffer), 0);
    close(fd);
    unlink(name);
    // On the closed descriptor read fails, and read_fully passes its negative result back.
    EXPECT_LT(read_fully(fd, buffer, sizeof buffer), 0);
}

void ignore_signal(int) {}

TEST(ReadFully, InterruptedReadIsRepeated) {
    // No SA_RESTART: the blocked read comes back with EINTR.
    struct sigaction action = {};
    // The handler does nothing; it is there only so that the signal interrupts the blocked read.
    action.sa_handler = ignore_signal;
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // pthread_kill aims at the test's own thread, so each signal lands on the blocked read and not
    // on the writer.
    pthread_t reader = pthread_self();
    std::thread writer([&] {
        // The first signal comes while read waits on the empty pipe; the second comes after "abc",
        // while read waits for the 13 bytes still asked for.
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
    // Both EINTRs are retried and the loop ends only at end of file after the close, so 3 + 4 = 7
    // bytes come back though 16 were asked for.
    EXPECT_EQ(read_fully(fds[0], buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdefg");
    writer.join();
    close(fds[0]);
    sigaction(SIGUSR1, &saved, nullptr);
}

// The failure comes back as its error number, for the caller to report
// once, naming the file: write_fully itself says nothing.
TEST(WriteFully, FailureIsHandedToTheCaller) {
    // Every write to /dev/full fails with ENOSPC.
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
    // The stale content shows that read_to_end clears the string instead of appending to it.
    std::string content = "stale";
    EXPECT_EQ(read_whole_file(name, &content), 0);
    EXPECT_EQ(content, written);
    unlink(name);

    // The system's status files have the size 0 and yet a content.
    EXPECT_EQ(read_whole_file("/proc/self/status", &content), 0);
    // With size 0, the capacity starts at 1 and doubles (1, 2, 4, ...) until a read comes back
    // short, so the whole text arrives.
    EXPECT_EQ(content.compare(0, 5, "Name:"), 0);
    EXPECT_EQ(content.back(), '\n');
}

// A FIFO without a writer would block the open itself, a device's read
// might never end: both are refused at once, as a link is when asked.
TEST(OpenRegularFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    char dir[] = "/tmp/file_io_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string base = dir;
    const std::string fifo = base + "/fifo", file = base + "/file", link = base + "/link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening with O_CREAT and closing at once leaves an empty regular file.
    ASSERT_EQ(close(open(file.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
    ASSERT_EQ(symlink("file", link.c_str()), 0);
    struct Case {
        std::string path;
        bool links_refused;
        int failure;
    };
    // The FIFO and /dev/zero open without waiting but fail S_ISREG; O_NOFOLLOW's ELOOP on the link
    // becomes not_regular_file; a followed link reaches the file.
    const Case cases[] = {
        {fifo, false, not_regular_file}, {"/dev/zero", false, not_regular_file},
        {base, false, EISDIR},           {link, true, not_regular_file},
        {link, false, 0},                {file, true, 0},
        {base + "/gone", false, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int fd = -1;
        struct stat status;
        EXPECT_EQ(open_regular_file(c.path.c_str(), c.links_refused, &fd, &status), c.failure);
        if (c.failure != 0) continue;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // The descriptor reads as any other: it no longer refuses to wait.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(close(fd), 0);
    }
    std::string content;
    // read_whole_file follows links but still refuses the FIFO through open_regular_file.
    EXPECT_EQ(read_whole_file(fifo.c_str(), &content), not_regular_file);
    EXPECT_STREQ(error_text(not_regular_file), "not a regular file");
    for (const std::string& name : {fifo, file, link}) unlink(name.c_str());
    rmdir(dir);
}

}  // namespace
