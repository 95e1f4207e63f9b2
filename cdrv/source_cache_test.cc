/*
 * Tests the line index of a cleaned source, and that a SourceCache keeps the first result it got
 * for each file, whether a clean copy or null, whatever the file becomes later.
 */
#include "cdrv/source_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

TEST(SourceCache, LinesOfOffsets) {
    std::unique_ptr<CleanSource> source = clean_source_of("ab\n\ncd");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->line_start(1), 0u);
    EXPECT_EQ(source->line_start(2), 3u);
    EXPECT_EQ(source->line_start(3), 4u);
    EXPECT_EQ(source->line_start(4), std::string::npos);
    EXPECT_EQ(source->line_end(4), 6u);
    EXPECT_EQ(source->line_of(2), 1);
    EXPECT_EQ(source->line_of(3), 2);
    EXPECT_EQ(source->line_of(5), 3);
    EXPECT_EQ(clean_source_of("int a; /* open"), nullptr);
}

// A file is read and cleaned on its first use only; a file that cannot be
// read stays unreadable for the rest of the run.
TEST(SourceCache, ReadsEachFileOnce) {
    char dir[] = "/tmp/source_cache.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/a.c";
    std::string missing = std::string(dir) + "/b.c";
    // The comment is blanked character for character, so every offset in the clean copy matches
    // the file.
    std::ofstream(name) << "int a; /* note */\n";

    SourceCache sources;
    const CleanSource* first = sources.find(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->clean, "int a;           \n");
    EXPECT_EQ(sources.find(missing), nullptr);

    // Changing the file and creating the missing one leave the cached pointer and the cached null
    // as they were.
    std::ofstream(name) << "changed\n";
    std::ofstream(missing) << "int b;\n";
    EXPECT_EQ(sources.find(name), first);
    EXPECT_EQ(first->clean, "int a;           \n");
    EXPECT_EQ(sources.find(missing), nullptr);

    EXPECT_EQ(unlink(name.c_str()), 0);
    EXPECT_EQ(unlink(missing.c_str()), 0);
    EXPECT_EQ(rmdir(dir), 0);
}

}  // namespace
