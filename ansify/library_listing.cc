#include "ansify/library_listing.h"

#include <cstdlib>
#include <string>

#include "support/memory.h"
#include "support/text.h"

// Where the compiler driver is installed unless -B or CDRV_EXEC_PREFIX says
// otherwise, and the target directories below it.
static const char default_exec_prefix[] = "/dev/env/PXROOT/lib/cdrv-lib/";
static const char target_name[] = "dpmix";
static const char target_version[] = "3.02";
static const char syscalls_name[] = "SYSCALLS.c";

const char* build_syscalls_path(const char* syscalls_dir) {
    std::string path;
    if (syscalls_dir) {
        path = syscalls_dir;
    } else {
        // The prefix is expected to end in a separator: none is put after it.
        const char* prefix = getenv("CDRV_EXEC_PREFIX");
        path = prefix ? prefix : default_exec_prefix;
        path = path + target_name + "/" + target_version + "/";
    }
    if (path.empty() || !is_separator(path.back())) path += '/';
    path += syscalls_name;
    return dup_string(path.c_str());
}
