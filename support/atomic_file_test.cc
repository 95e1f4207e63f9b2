#include "support/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/diagnostics.h"
#include "support/file_io.h"

namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/atomic_file.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    size_t entries() const {
        return std::distance(fs::directory_iterator(dir_), fs::directory_iterator{});
    }

    std::string dir_;
};

TEST_F(AtomicFile, ReplacesKeepingTheMode) {
    std::string path = dir_ + "/a.cX";
    std::ofstream(path) << "old content\n";
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    ASSERT_FALSE(replace_file_atomically(path.c_str(), "new\n", status.st_mode));
    std::string content;
    EXPECT_EQ(read_whole_file(path.c_str(), &content), 0);
    EXPECT_EQ(content, "new\n");
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(entries(), 1u);
}

// A rename that fails (over a directory) comes back as the failed step with
// its error, for the caller to report ("can't replace `PATH': Is a
// directory"), and the temporary file goes away.
TEST_F(AtomicFile, FailureLeavesNoTemporaryFile) {
    std::string path = dir_ + "/sub";
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    std::optional<ReplaceFailure> failure = replace_file_atomically(path.c_str(), "new\n", 0644);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, ReplaceStep::rename);
    EXPECT_STREQ(error_text(failure->error), "Is a directory");
    EXPECT_EQ(failure->cleanup_error, 0);
    EXPECT_EQ(failure->temporary.rfind(dir_ + "/.sub.", 0), 0u) << failure->temporary;
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(AtomicFile, ReadFailuresGiveTheErrorNumber) {
    std::string content;
    EXPECT_EQ(read_whole_file((dir_ + "/missing").c_str(), &content), ENOENT);
    EXPECT_EQ(read_whole_file(dir_.c_str(), &content), EISDIR);
}

}  // namespace
