/*
 * Checks build_syscalls_path against a table of -B directories, CDRV_EXEC_PREFIX values and
 * program directories. Before each call the loop sets or clears the environment variable, so each
 * case sees only its own prefix.
 */
#include "ansify/library_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SyscallsPath, ComesFromTheOptionTheEnvironmentThePlaceOfTheProgramOrTheBuiltInPrefix) {
    struct Case {
        const char* dir_option;   // -B, or null
        const char* prefix;       // CDRV_EXEC_PREFIX, or null when unset
        const char* program_dir;  // the program's own directory, "" when unknown
        // The expected result. A prefix given without a separator is joined as it stands, so
        // "/opt/cdrv" yields "/opt/cdrvdpmix/3.02/SYSCALLS.c".
        const char* path;
    } cases[] = {
        {nullptr, nullptr, "", "/dev/env/PXROOT/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c"},
        {nullptr, nullptr, "/usr/local/bin", "/usr/local/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c"},
        {nullptr, nullptr, "/bin", "/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c"},
        {nullptr, nullptr, "/", "/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c"},
        {nullptr, "/opt/cdrv/", "/usr/bin", "/opt/cdrv/dpmix/3.02/SYSCALLS.c"},
        {nullptr, "/opt/cdrv", "", "/opt/cdrvdpmix/3.02/SYSCALLS.c"},
        {nullptr, "", "/usr/bin", "dpmix/3.02/SYSCALLS.c"},
        {"/opt/proto", "/opt/cdrv/", "/usr/bin", "/opt/proto/SYSCALLS.c"},
        {"/opt/proto/", nullptr, "/usr/bin", "/opt/proto/SYSCALLS.c"},
        {"c:\\proto\\", nullptr, "", "c:\\proto\\SYSCALLS.c"},
        {"proto", nullptr, "", "proto/SYSCALLS.c"},
        {"", nullptr, "", "/SYSCALLS.c"},
    };
    for (const Case& c : cases) {
        // A null prefix unsets the variable. An empty one is set and so gives the relative path
        // "dpmix/3.02/SYSCALLS.c".
        if (c.prefix)
            setenv("CDRV_EXEC_PREFIX", c.prefix, 1);
        else
            unsetenv("CDRV_EXEC_PREFIX");
        EXPECT_STREQ(build_syscalls_path(c.dir_option, c.program_dir), c.path)
            << (c.dir_option ? c.dir_option : "-") << " " << (c.prefix ? c.prefix : "-") << " "
            << c.program_dir;
    }
    // Clears the variable so that later tests in the process do not see the last case's prefix.
    unsetenv("CDRV_EXEC_PREFIX");
}

}  // namespace
