#include "ansify/library_listing.h"

#include <cstdlib>
#include <string>

#include "listing/aux_info.h"
#include "support/memory.h"
#include "run/settings.h"
#include "support/text.h"

// Where the compiler driver is installed unless -B or CDRV_EXEC_PREFIX says
// otherwise, and the target directories below it.
static const char default_exec_prefix[] = "/dev/env/PXROOT/lib/cdrv-lib/";
static const char target_name[] = "dpmix";
static const char target_version[] = "3.02";
static const char syscalls_name[] = "SYSCALLS.c";

const char* syscalls_path = nullptr;

const char* build_syscalls_path() {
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

void load_library_listing() {
    syscalls_path = build_syscalls_path();
    read_aux_info(syscalls_path, 1, 1);
}
