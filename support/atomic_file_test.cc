/*
 * Tests atomic replacement and the names of its leftovers, each test in a fresh directory under
 * /tmp that SetUp makes and TearDown removes with everything in it. entries() counts what is left
 * there, so a count equal to the files the test made shows no temporary file stayed behind. The
 * name tests check the patterns temporary_name_for and copy_name_for build, and which entries
 * temporary_writer and copy_writer take as a writer's leftovers.
 */
#include "support/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // mkdtemp fills the six X's of pattern in place, so dir_ takes the name it made.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    size_t entries() const {
        // directory_iterator skips . and .., but hidden names such as temporary files are counted.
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
    // Success is an empty optional; st_mode also carries file-type bits, which the replacement
    // masks off with 07777.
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
    // rfind at 0 is a prefix test: the name starts with the directory, the base, the process id
    // and the tag.
    EXPECT_EQ(failure->temporary.rfind(dir_ + "/.sub." + std::to_string(getpid()) + ".tmp-", 0),
              0u)
        << failure->temporary;
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(AtomicFile, TemporaryNamesCarryTheWritersProcessId) {
    EXPECT_EQ(temporary_name_for("/d/a.c", 4321), "/d/.a.c.4321.tmp-XXXXXX");
    EXPECT_EQ(temporary_name_for("a.cX", 7), ".a.cX.7.tmp-XXXXXX");
    struct Case {
        const char* entry;
        std::optional<pid_t> writer;
    };
    // For ".a.c.4321.tmp-Ab12_z" the process id lies after the 5-character ".a.c." and before the
    // 11-character ".tmp-" plus six letters; a tail shorter or longer than six moves where the tag
    // is looked for, and a leading zero, ten digits or a non-digit rejects the id.
    const Case cases[] = {
        {".a.c.4321.tmp-Ab12_z", 4321},
        {".a.c.1.tmp-XXXXXX", 1},
        {".a.c.999999999.tmp-abcdef", 999999999},
        {".a.c.4321.tmp-Ab12", std::nullopt},
        {".a.c.4321.tmp-Ab12_zz", std::nullopt},
        {".a.c..tmp-Ab12_z", std::nullopt},
        {".a.c.04321.tmp-Ab12_z", std::nullopt},
        {".a.c.1234567890.tmp-Ab12_z", std::nullopt},
        {".a.c.43x1.tmp-Ab12_z", std::nullopt},
        {".b.c.4321.tmp-Ab12_z", std::nullopt},
        {"a.c.4321.tmp-Ab12_z", std::nullopt},
        {".a.c.4321.tmp+Ab12_z", std::nullopt},
        {".a.cc.4321.tmp-Ab12_z", std::nullopt},
        {".a.c.XXXXXX", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(temporary_writer(c.entry, "a.c"), c.writer) << c.entry;

    // The copies for the compiles of the check, and their listings.
    EXPECT_EQ(copy_name_for("/d/a.c", "verify", 4321), "/d/.a.c.verify.4321.XXXXXX.c");
    // In ".a.c.probe.7.Ab12_z.cX" the trailing X is dropped, the last nine characters ".Ab12_z.c"
    // are cut off, and the id is read after the first dot of "probe.7".
    const Case copies[] = {
        {".a.c.verify.4321.Ab12_z.c", 4321},
        {".a.c.probe.7.Ab12_z.cX", 7},
        {".a.c.verify.4321.Ab12_z.cc", std::nullopt},
        {".a.c.verify.4321.Ab12z.c", std::nullopt},
        {".a.c.verify.Ab12_z.c", std::nullopt},
        {".a.c..4321.Ab12_z.c", std::nullopt},
        {".a.c.verify.04321.Ab12_z.c", std::nullopt},
        {".b.c.verify.4321.Ab12_z.c", std::nullopt},
        {".a.c.4321.tmp-Ab12_z", std::nullopt},
    };
    for (const Case& c : copies) EXPECT_EQ(copy_writer(c.entry, "a.c"), c.writer) << c.entry;
}

TEST_F(AtomicFile, ReplacingRemovesOnlyTheLeftoversOfDeadWritersOfTheSameFile) {
    std::string path = dir_ + "/a.c";
    std::ofstream(path) << "old\n";
    const std::string dead = dir_ + "/.a.c.999999999.tmp-abcdef";
    // The parent process still runs, so its leftover stays; the test takes 999999999 for an id
    // that no running process holds.
    const std::string live = dir_ + "/.a.c." + std::to_string(getppid()) + ".tmp-abcdef";
    const std::string other = dir_ + "/.b.c.999999999.tmp-abcdef";
    for (const std::string& name : {dead, live, other}) std::ofstream(name) << "x";
    ASSERT_FALSE(replace_file_atomically(path.c_str(), "new\n", 0644));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    // a.c, the live writer's leftover and the other file's leftover; the temporary file became
    // a.c.
    EXPECT_EQ(entries(), 3u);
}

TEST_F(AtomicFile, ReadFailuresGiveTheErrorNumber) {
    std::string content;
    EXPECT_EQ(read_whole_file((dir_ + "/missing").c_str(), &content), ENOENT);
    EXPECT_EQ(read_whole_file(dir_.c_str(), &content), EISDIR);
}

}  // namespace
