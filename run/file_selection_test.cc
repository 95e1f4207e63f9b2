/*
 * Checks the name tests against temporary -d and -x lists and the configured system include
 * directories: which names count as lying directly in a listed directory, which end in a whole
 * excluded component, which lie under a system directory, that a relative name aborts the process,
 * and that the SYSCALLS.c source is found by its suffix.
 */
#include "run/file_selection.h"

#include <gtest/gtest.h>

#include "listing/name_table.h"
#include "listing/records.h"
#include "run/settings.h"

namespace {

// Replaces both global lists for its scope and restores the previous heads on destruction, so
// nested instances unwind in order.
struct Lists {
    StringList* saved_directories = directory_list;
    StringList* saved_excludes = exclude_list;
    Lists(std::initializer_list<const char*> directories, std::initializer_list<const char*> excludes) {
        directory_list = exclude_list = nullptr;
        for (const char* d : directories) directory_list = push_string(d, directory_list);
        for (const char* x : excludes) exclude_list = push_string(x, exclude_list);
    }
    ~Lists() {
        directory_list = saved_directories;
        exclude_list = saved_excludes;
    }
};

TEST(FileSelection, ListedDirectoriesHoldOnlyTheirOwnFiles) {
    Lists lists({"c:/src", "c:", "/"}, {});
    struct Case {
        const char* name;
        bool listed;
    } cases[] = {
        {"c:/src/a.c", true},  {"c:\\src\\a.c", false}, {"c:/src\\a.c", true},
        {"c:/src/sub/a.c", false}, {"c:/srcx/a.c", false}, {"c:/a.c", true},
        // A directory text that ends in a separator matches nothing.
        {"/a.c", false},
    };
    // "c:\src\a.c" fails because the prefix is compared byte for byte against "c:/src". Only the
    // character after the prefix may be either separator.
    for (const Case& c : cases) EXPECT_EQ(in_listed_directory(c.name), c.listed) << c.name;
}

TEST(FileSelection, ExclusionMatchesWholeTrailingComponents) {
    Lists lists({}, {"a.c", "sub/b.c"});
    struct Case {
        const char* name;
        bool excluded;
    } cases[] = {
        {"c:/src/a.c", true},      {"c:/src/ba.c", false}, {"c:\\src\\a.c", true},
        {"c:/src/sub/b.c", true},  {"c:/src/xsub/b.c", false}, {"c:/src/b.c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_excluded(c.name), c.excluded) << c.name;
    // A nested instance. A name equal to the pattern has no character before it that could be a
    // separator.
    Lists whole({}, {"a.c"});
    EXPECT_FALSE(is_excluded("a.c"));
}

TEST(FileSelection, SystemIncludeDirectories) {
    ASSERT_NE(system_include_dirs[0].directory, nullptr);
    std::string first = system_include_dirs[0].directory;
    EXPECT_TRUE(in_system_include_dir((first + "/stdio.h").c_str()));
    EXPECT_TRUE(in_system_include_dir((first + "\\sys\\types.h").c_str()));
    // The character after the prefix is 'x' in the first name, and the bare directory has only its
    // terminator there.
    EXPECT_FALSE(in_system_include_dir((first + "x/stdio.h").c_str()));
    EXPECT_FALSE(in_system_include_dir(first.c_str()));
    // Expects /usr/include to be among the configured system directories.
    EXPECT_TRUE(in_system_include_dir("/usr/include/stdio.h"));
    EXPECT_FALSE(in_system_include_dir("/home/u/stdio.h"));
}

TEST(FileSelectionDeathTest, RelativeNameIsAnInternalError) {
    EXPECT_DEATH(in_system_include_dir("usr/include/stdio.h"), "");
}

TEST(FileSelection, SyscallsFileIsKnownByItsName) {
    EXPECT_TRUE(is_syscalls_file(find_source_file("/lib/SYSCALLS.c", 1)));
    EXPECT_TRUE(is_syscalls_file(find_source_file("SYSCALLS.c", 1)));
    EXPECT_FALSE(is_syscalls_file(find_source_file("/lib/syscalls.c", 1)));
    EXPECT_FALSE(is_syscalls_file(find_source_file("YSCALLS.c", 1)));
}

}  // namespace
