#include "ansify/library_listing.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/memory.h"
#include "support/paths.h"
#include "support/text.h"

// Where the compiler driver's library lies when neither -B, CDRV_EXEC_PREFIX
// nor the program's own location says otherwise, and the target directories
// below it.
static const char default_exec_prefix[] = "/dev/env/PXROOT/lib/cdrv-lib/";
static const char installed_prefix[] = "../lib/cdrv-lib";
static const char target_name[] = "dpmix";
static const char target_version[] = "3.02";
static const char syscalls_name[] = "SYSCALLS.c";

// The prefix the target directories lie below; it ends in a separator,
// except when CDRV_EXEC_PREFIX was given without one (none is put after it).
static std::string exec_prefix(const char* program_dir) {
    if (const char* prefix = getenv("CDRV_EXEC_PREFIX")) return prefix;
    // An installation keeps programs in PREFIX/bin and the library in
    // PREFIX/lib/cdrv-lib, and so does the build tree.
    if (program_dir && *program_dir) {
        // A program in the root directory has no parent to climb to.
        if (strcmp(program_dir, "/") == 0) return std::string("/") + (installed_prefix + 3) + "/";
        char* prefix = absolutize_name(program_dir, installed_prefix);
        std::string result = std::string(prefix) + "/";
        free(prefix);
        return result;
    }
    return default_exec_prefix;
}

const char* build_syscalls_path(const char* syscalls_dir, const char* program_dir) {
    std::string path;
    if (syscalls_dir) {
        path = syscalls_dir;
    } else {
        path = exec_prefix(program_dir) + target_name + "/" + target_version + "/";
    }
    if (path.empty() || !is_separator(path.back())) path += '/';
    path += syscalls_name;
    return dup_string(path.c_str());
}
