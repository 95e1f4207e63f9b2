/*
 * Tests where work_file_name puts the files made for a source: beside it when its directory can be
 * written, and otherwise under a private run directory. They also test when
 * add_copy_include_options adds "-iquote". The choice is remembered for each directory for the
 * whole process, so each test uses directories of its own.
 */
#include "support/work_place.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(WorkFileName, StaysBesideASourceInADirectoryThatCanBeWritten) {
    char pattern[] = "/tmp/work_place.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string beside = std::string(pattern) + "/.a.c.verify.1.XXXXXX.c";
    EXPECT_EQ(work_file_name(beside), beside);
    EXPECT_FALSE(works_elsewhere(std::string(pattern) + "/a.c"));
    rmdir(pattern);
}

// A process's directory in /proc cannot be written, not even by root: its
// files' listings go to a private directory, one for each directory of
// sources, under the base name they would have had.
TEST(WorkFileName, MovesAwayFromADirectoryThatCannotBeWritten) {
    // The test needs directories that access refuses for writing, so it skips where either can be
    // written.
    for (const char* directory : {"/proc/self", "/proc/1"})
        if (access(directory, W_OK) == 0) GTEST_SKIP() << directory << " can be written here";
    std::string moved = work_file_name("/proc/self/a.cX");
    EXPECT_TRUE(works_elsewhere("/proc/self/b.c"));
    EXPECT_NE(moved.find("/ansify-run."), std::string::npos) << moved;
    EXPECT_TRUE(moved.ends_with("/a.cX")) << moved;
    EXPECT_EQ(access(moved.substr(0, moved.rfind('/')).c_str(), W_OK), 0) << moved;
    // The same source directory reuses the directory chosen for it, while /proc/1 gets another, so
    // equal base names never meet.
    EXPECT_EQ(work_file_name("/proc/self/b.cX"), moved.substr(0, moved.rfind('/')) + "/b.cX");
    std::string other = work_file_name("/proc/1/a.cX");
    EXPECT_NE(other, moved);
    EXPECT_TRUE(other.ends_with("/a.cX")) << other;
}

TEST(AddCopyIncludeOptions, OnlyForACopyAwayFromItsFile) {
    const struct {
        const char* copy;
        std::vector<std::string> words;
    } cases[] = {
        {"/src/.a.c.verify.1.abcdef.c", {"cdrv", "-I", "inc", "-DX"}},
        {"/tmp/ansify-run.abcdef/0/.a.c.verify.1.abcdef.c",
         {"cdrv", "-iquote", "/src", "-I", "inc", "-DX"}},
    };
    for (const auto& c : cases) {
        // Fresh words for each case, since the call edits them in place; it inserts after the
        // program's name only for the copy outside /src.
        std::vector<std::string> words = {"cdrv", "-I", "inc", "-DX"};
        add_copy_include_options(words, "/src/a.c", c.copy);
        EXPECT_EQ(words, c.words) << c.copy;
    }
}

}  // namespace
