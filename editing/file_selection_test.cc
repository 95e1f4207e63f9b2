/*
 * Tests of the file-selection predicates, mostly table-driven: membership of a listed directory,
 * exclusion by -x patterns, the refusal texts with their -d hints, names under the system include
 * directories, and recognition of the library-prototype source. Each case passes its name to the
 * failing expectation so the report shows which one broke.
 */
#include "editing/file_selection.h"

#include <gtest/gtest.h>

#include "listing/name_table.h"
#include "listing/records.h"
#include "support/paths.h"
#include <vector>

namespace {

TEST(FileSelection, ListedDirectoriesHoldOnlyTheirOwnFiles) {
    // The directory text must match as written, but the separator after it may be '/' or '\\':
    // "c:/src\\a.c" is listed while "c:\\src\\a.c" is not. "c:/src/sub/a.c" is not listed because
    // only files directly in a directory count.
    std::vector<const char*> directories = {"c:/src", "c:", "/"};
    struct Case {
        const char* name;
        bool listed;
    } cases[] = {
        {"c:/src/a.c", true},  {"c:\\src\\a.c", false}, {"c:/src\\a.c", true},
        {"c:/src/sub/a.c", false}, {"c:/srcx/a.c", false}, {"c:/a.c", true},
        // A directory text that ends in a separator matches nothing.
        {"/a.c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(in_listed_directory(directories, c.name), c.listed) << c.name;
}

TEST(FileSelection, ExclusionMatchesWholeTrailingComponents) {
    // A pattern must match whole trailing components: "a.c" does not exclude "ba.c", and "sub/b.c"
    // does not exclude "xsub/b.c" or a "b.c" outside "sub".
    std::vector<const char*> excludes = {"a.c", "sub/b.c"};
    struct Case {
        const char* name;
        bool excluded;
    } cases[] = {
        {"c:/src/a.c", true},      {"c:/src/ba.c", false}, {"c:\\src\\a.c", true},
        {"c:/src/sub/b.c", true},  {"c:/src/xsub/b.c", false}, {"c:/src/b.c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_excluded(excludes, c.name), c.excluded) << c.name;
    // A name that equals the pattern, with no separator before it, is not excluded.
    EXPECT_FALSE(is_excluded({"a.c"}, "a.c"));
}

TEST(FileSelection, ARefusalSaysWhyAndWhatWouldInclude) {
    // The hint names the directory as messages do: relative to this one.
    const char* saved = working_directory();
    // The hints are relative to the working directory, so it is set to "/src" here and restored at
    // the end for later tests.
    set_working_directory("/src");
    std::vector<const char*> directories = {"/src"};
    // "/src/inc/util.h" lies outside "/src", yet its refusal names the -x pattern: the exclusion
    // is reported ahead of the directory test.
    std::vector<const char*> excludes = {"util.h"};
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"/src/a.c", ""},
        {"/src/util.h", "excluded by -x util.h"},
        {"/src/inc/util.h", "excluded by -x util.h"},
        {"/src/inc/x.h", "outside the directories of the run; -d inc would include it"},
        {"/usr/include/stdio.h",
         "outside the directories of the run; -d /usr/include would include it"},
        {"/a.h", "outside the directories of the run; -d / would include it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection_refusal(directories, excludes, c.name), c.refusal) << c.name;
    set_working_directory(saved);
}

TEST(FileSelection, SystemIncludeDirectories) {
    // The lines below read the first entry as a string, so the test stops when the generated list
    // is empty.
    ASSERT_NE(system_include_dirs[0], nullptr);
    std::string first = system_include_dirs[0];
    EXPECT_TRUE(in_system_include_dir((first + "/stdio.h").c_str()));
    EXPECT_TRUE(in_system_include_dir((first + "\\sys\\types.h").c_str()));
    // A sibling directory that shares the prefix does not count, and neither does the directory
    // itself.
    EXPECT_FALSE(in_system_include_dir((first + "x/stdio.h").c_str()));
    EXPECT_FALSE(in_system_include_dir(first.c_str()));
    // Expects "/usr/include" among the configured directories on the machine that runs the test.
    EXPECT_TRUE(in_system_include_dir("/usr/include/stdio.h"));
    EXPECT_FALSE(in_system_include_dir("/home/u/stdio.h"));
}

TEST(FileSelectionDeathTest, RelativeNameIsAnInternalError) {
    // A relative name ends the process; the empty pattern accepts any message.
    EXPECT_DEATH(in_system_include_dir("usr/include/stdio.h"), "");
}

TEST(FileSelection, SyscallsFileIsKnownByItsName) {
    Declarations declarations;
    // Only the exact, case-sensitive "SYSCALLS.c" ending counts, with or without a directory in
    // front.
    EXPECT_TRUE(is_syscalls_file(find_source_file(declarations, "/lib/SYSCALLS.c", true)));
    EXPECT_TRUE(is_syscalls_file(find_source_file(declarations, "SYSCALLS.c", true)));
    EXPECT_FALSE(is_syscalls_file(find_source_file(declarations, "/lib/syscalls.c", true)));
    EXPECT_FALSE(is_syscalls_file(find_source_file(declarations, "YSCALLS.c", true)));
}

}  // namespace
