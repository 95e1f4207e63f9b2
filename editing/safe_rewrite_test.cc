/*
 * Tests copy_to_new_file in a scratch directory that each test makes under /tmp and removes at its
 * end. A copy keeps the bytes and the permission bits. An existing target is left as it was, with
 * EEXIST returned. A missing source returns ENOENT and leaves no target behind.
 */
#include "editing/safe_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        char pattern[] = "/tmp/safe_rewrite_test.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

TEST(CopyToNewFile, CopiesBytesAndMode) {
    ScratchDir dir;
    fs::path from = dir.path / "a.c", to = dir.path / "a.sav";
    std::string text(200000, 'x');
    text += "\r\n\0end";
    std::ofstream(from, std::ios::binary) << text;
    // The mode is set explicitly so that the check on the copy tests bits carried over from the
    // source, not whatever the new file would get by default.
    ASSERT_EQ(chmod(from.c_str(), 0640), 0);
    EXPECT_EQ(copy_to_new_file(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(contents(to), text);
    struct stat status;
    ASSERT_EQ(stat(to.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(CopyToNewFile, NeverReplacesAndLeavesNothingHalfMade) {
    ScratchDir dir;
    fs::path from = dir.path / "a.c", to = dir.path / "a.sav";
    std::ofstream(from) << "new";
    std::ofstream(to) << "old save";
    EXPECT_EQ(copy_to_new_file(from.c_str(), to.c_str()), EEXIST);
    EXPECT_EQ(contents(to), "old save");

    // Here the source cannot be read, and the target must not exist afterwards, whether it was
    // never made or was removed after a partial copy.
    fs::path missing = dir.path / "missing.c", target = dir.path / "missing.sav";
    EXPECT_EQ(copy_to_new_file(missing.c_str(), target.c_str()), ENOENT);
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
