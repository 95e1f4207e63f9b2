#include "ansify/library_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SyscallsPath, ComesFromTheOptionTheEnvironmentOrTheBuiltInPrefix) {
    struct Case {
        const char* dir_option;  // -B, or null
        const char* prefix;      // CDRV_EXEC_PREFIX, or null when unset
        const char* path;
    } cases[] = {
        {nullptr, nullptr, "/dev/env/PXROOT/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c"},
        {nullptr, "/opt/cdrv/", "/opt/cdrv/dpmix/3.02/SYSCALLS.c"},
        {nullptr, "/opt/cdrv", "/opt/cdrvdpmix/3.02/SYSCALLS.c"},
        {nullptr, "", "dpmix/3.02/SYSCALLS.c"},
        {"/opt/proto", "/opt/cdrv/", "/opt/proto/SYSCALLS.c"},
        {"/opt/proto/", nullptr, "/opt/proto/SYSCALLS.c"},
        {"c:\\proto\\", nullptr, "c:\\proto\\SYSCALLS.c"},
        {"proto", nullptr, "proto/SYSCALLS.c"},
        {"", nullptr, "/SYSCALLS.c"},
    };
    for (const Case& c : cases) {
        if (c.prefix)
            setenv("CDRV_EXEC_PREFIX", c.prefix, 1);
        else
            unsetenv("CDRV_EXEC_PREFIX");
        EXPECT_STREQ(build_syscalls_path(c.dir_option), c.path)
            << (c.dir_option ? c.dir_option : "-") << " " << (c.prefix ? c.prefix : "-");
    }
    unsetenv("CDRV_EXEC_PREFIX");
}

}  // namespace
