/*
 * Exercises read_file_content and replace_file_content in a fresh directory under /tmp.
 * program_name is set to "cdrv" so that reported messages can be compared word for word.
 */
#include "cdrv/file_content.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "run/settings.h"

namespace {

namespace fs = std::filesystem;

class FileContent : public testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/file_content.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // program_name is a global shared by every test, so it is saved here and restored in
        // TearDown.
        saved_program_name_ = program_name;
        program_name = "cdrv";
    }
    void TearDown() override {
        program_name = saved_program_name_;
        fs::remove_all(dir_);
    }

    // A count of one after a replace shows that no temporary file was left beside the target.
    size_t entries() const {
        return std::distance(fs::directory_iterator(dir_), fs::directory_iterator{});
    }

    std::string dir_;
    const char* saved_program_name_ = nullptr;
};

TEST_F(FileContent, ReplacesKeepingTheMode) {
    std::string path = dir_ + "/a.cX";
    std::ofstream(path) << "old content\n";
    // Mode 0604 differs from the 0600 that mkstemp gives a new file, so the check below shows the
    // mode was copied from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(replace_file_content(path.c_str(), "new\n"));
    std::string content;
    EXPECT_EQ(read_file_content(path.c_str(), &content), 0);
    EXPECT_EQ(content, "new\n");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(entries(), 1u);
}

// A rename that fails (over a directory) is reported, and the temporary
// file goes away.
TEST_F(FileContent, FailureLeavesNoTemporaryFile) {
    std::string path = dir_ + "/sub";
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    // The rename over a directory fails with EISDIR. The message therefore names the original
    // path, and the directory stays in place.
    EXPECT_FALSE(replace_file_content(path.c_str(), "new\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cdrv: can't replace `" + path + "': Is a directory\n");
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(FileContent, ReadFailuresGiveTheErrorNumber) {
    std::string content;
    EXPECT_EQ(read_file_content((dir_ + "/missing").c_str(), &content), ENOENT);
    // On Linux a directory opens read-only without error, so the EISDIR comes from reading it.
    EXPECT_EQ(read_file_content(dir_.c_str(), &content), EISDIR);
}

}  // namespace
