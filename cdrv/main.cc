#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "cdrv/driver.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/subprocess.h"

// A compile of a run that was killed must not go on to write a listing that
// a later run would take for its own: the driver ends with the process that
// started it, stopping its compiler and removing its files as on SIGTERM.
static void end_with_parent() {
    pid_t parent = getppid();
    // Without it the driver can only outlive a killed parent, as compilers do.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return;
    // The parent may have ended before the call.
    if (getppid() != parent) (void)raise(SIGTERM);
}

int main(int argc, char** argv) {
    open_diagnostics("cdrv");
    install_run_cleanup();
    end_with_parent();
    // Only for naming files in messages; the compiler needs no more than the
    // current directory itself.
    if (const char* directory = get_working_dir()) set_working_directory(directory);
    return run_driver(argc, argv);
}
