/*
 * Tests file-name handling against fixed bases and working directories: absolute-name detection,
 * normalisation and its fatal case, the system's directory part, shortening for messages, and
 * reading the current directory from PWD or the system. WorkingDirectory and in_directory change
 * process-wide state for one test and put it back, so cases do not leak into each other.
 */
#include "support/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/diagnostics.h"

namespace {

// Sets the working directory for one test and puts it back afterwards.
struct WorkingDirectory {
    // The member initializer runs before the constructor body, so saved holds the directory in
    // force before this object changed it.
    const char* saved = working_directory();
    explicit WorkingDirectory(const char* name) { set_working_directory(name); }
    ~WorkingDirectory() { set_working_directory(saved); }
};

// has_drive_prefix checks name[0] before name[1], so "" is read no further than its NUL; "c:"
// fails because name[2] is NUL rather than a separator.
TEST(IsAbsoluteName, DrivesAndSeparators) {
    struct Case {
        const char* name;
        bool absolute;
    } cases[] = {{"/x", true},   {"\\x", true}, {"c:/x", true}, {"c:\\x", true},
                 {"c:x", false}, {"x", false},  {"", false},    {"c:", false}};
    for (const Case& c : cases) EXPECT_EQ(is_absolute_name(c.name), c.absolute) << c.name;
}

TEST(AbsolutizeName, Normalises) {
    struct Case {
        const char* base;
        const char* name;
        const char* expected;
    } cases[] = {
        {"c:/work", "a//b/./c", "c:/work/a/b/c"},
        {"c:/work", "a/../b", "c:/work/b"},
        {"c:/work", "/x", "c:/x"},
        {"c:/work", "d:/x", "d:/x"},
        {"c:/work", "a/", "c:/work/a"},
        {"c:/work", "a\\b\\", "c:/work/a\\b"},
        {"c:/work", ".", "c:/work"},
        {"c:/work", "a/.", "c:/work/a"},
        {"c:/work", "..", "c:"},
        {"c:/work", ".hidden/...", "c:/work/.hidden/..."},
        {"c:/", "x", "c:/x"},
        {"c:\\work", "..\\x", "c:\\x"},
        // Without a drive, a name that begins with a separator stands as it is.
        {"/home/u", "/etc/x.c", "/etc/x.c"},
        {"/home/u", "src/../a.c", "/home/u/a.c"},
        {"/home/u", "//a///b", "/a/b"},
        {"/home/u", "/", ""},
        {"/", "a.c", "/a.c"},
    };
    // For "c:/work" + "..", the text "c:/work/.." reaches ".." with result "c:/work/"; the cut
    // walks back from index 7 to 3, leaving "c:/", and the trailing separator is then dropped,
    // giving "c:". The base "/home/u" with "/" likewise ends as "".
    for (const Case& c : cases)
        EXPECT_STREQ(absolutize_name(c.base, c.name), c.expected) << c.base << " + " << c.name;
}

TEST(AbsolutizeName, NullBaseIsWorkingDirectory) {
    WorkingDirectory w("/home/u");
    EXPECT_STREQ(absolutize_name(nullptr, "a.c"), "/home/u/a.c");
}

TEST(AbsolutizeNameDeathTest, ClimbingAboveTheRootIsFatal) {
    for (const char* name : {"/..", "c:/..", "/a/../..", "\\.."})
        EXPECT_EXIT(
            {
                open_diagnostics("ansify");
                absolutize_name("c:/work", name);
            },
            testing::ExitedWithCode(33), std::string("ansify: invalid file name: ") + "\\" + name)
            << name;
}

// A backslash is an ordinary character here, so "/src/x\\y.c" ends its directory at the '/' at
// index 4, giving length 5.
TEST(SystemDirectoryLength, OnlyASlashEndsADirectory) {
    EXPECT_EQ(system_directory_length("/src/x\\y.c"), 5u);
    EXPECT_EQ(system_directory_length("x\\y.c"), 0u);
    EXPECT_EQ(system_directory_length("/a.c"), 1u);
    EXPECT_EQ(system_directory_length("a.c"), 0u);
}

TEST(ShortenName, RelativeWhenShorter) {
    struct Case {
        const char* working;
        const char* name;
        const char* expected;
    } cases[] = {
        {"c:/work/src", "c:/work/src/a.c", "a.c"},
        {"c:/work/src", "c:/work/src", "."},
        {"c:/work/src", "C:/WORK/SRC/a.c", "a.c"},
        {"c:/work/src", "c:/work/src/sub/x.c", "sub/x.c"},
        {"c:/work/src", "c:/work/inc/x.h", "../inc/x.h"},
        {"c:/work/src", "c:/work", ".."},
        {"c:/work/src", "c:/a.c", "c:/a.c"},
        {"c:/work/src", "c:/work/srcx/a.c", "../srcx/a.c"},
        {"c:/work/src", "a.c", "a.c"},
        {"/home/u/src", "/home/u/src/a.c", "a.c"},
        {"/home/u/src", "/home/u/include/long_header_name.h", "../include/long_header_name.h"},
        {"/home/u/src", "/usr/include/stdio.h", "/usr/include/stdio.h"},
        // Names on another drive share nothing before a separator.
        {"c:/work", "d:/work/a.c", "d:/work/a.c"},
    };
    // For "c:/a.c" the shared part is "c:/", leaving "work/src" to climb: count 2, so "../../a.c"
    // costs 3 * 2 + 3 = 9, not below the name's 6 characters, and the name comes back as given.
    for (const Case& c : cases) {
        WorkingDirectory w(c.working);
        EXPECT_STREQ(shorten_name(c.name), c.expected) << c.working << " : " << c.name;
    }
}

// A fresh directory under the system's temporary directory, removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/paths_test.XXXXXX";
        // mkdtemp fills in the X's of the local buffer, so path has to copy it before the buffer
        // goes out of scope.
        path = mkdtemp(name);
    }
    ~TempDir() { (void)system(("rm -rf '" + path + "'").c_str()); }
};

// Runs body with the current directory changed to dir and PWD set to pwd (or
// unset), restoring both afterwards.
template <typename Body>
void in_directory(const std::string& dir, const char* pwd, Body body) {
    char saved[4096];
    ASSERT_TRUE(getcwd(saved, sizeof saved));
    const char* old_pwd = getenv("PWD");
    // Copied at once, because setenv and unsetenv may invalidate the pointer getenv returned.
    std::string saved_pwd = old_pwd ? old_pwd : "";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    if (pwd)
        setenv("PWD", pwd, 1);
    else
        unsetenv("PWD");
    body();
    ASSERT_EQ(chdir(saved), 0);
    if (old_pwd)
        setenv("PWD", saved_pwd.c_str(), 1);
    else
        unsetenv("PWD");
}

// PWD as the link is kept because stat follows it to the same device and inode; the parent
// directory is another directory, and "link" is rejected for not starting with '/'.
TEST(ReadWorkingDir, TrustsPwdOnlyForTheSameDirectory) {
    TempDir temp;
    std::string real = temp.path + "/real";
    std::string link = temp.path + "/link";
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    in_directory(real, link.c_str(), [&] { EXPECT_EQ(read_working_dir(), link); });
    in_directory(real, temp.path.c_str(), [&] { EXPECT_EQ(read_working_dir(), real); });
    in_directory(real, "link", [&] { EXPECT_EQ(read_working_dir(), real); });
    // The same directory, but not written in normal form: the system's name.
    for (const std::string& untidy :
         {link + "/", temp.path + "//link", temp.path + "/./link", temp.path + "/real/../link"})
        in_directory(real, untidy.c_str(), [&] { EXPECT_EQ(read_working_dir(), real) << untidy; });
    in_directory(real, nullptr, [&] { EXPECT_EQ(read_working_dir(), real); });
}

TEST(ReadWorkingDir, GrowsItsBufferForLongNames) {
    TempDir temp;
    std::string deep = temp.path;
    // Components of 100 characters until the name passes 1500, beyond the 513 bytes of the first
    // buffer, so getcwd has to fail with ERANGE before the doubled buffers (1026, then 2052) hold
    // the name.
    while (deep.size() < 1500) {
        deep += "/" + std::string(100, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    in_directory(deep, nullptr, [&] { EXPECT_EQ(read_working_dir(), deep); });
}

}  // namespace
