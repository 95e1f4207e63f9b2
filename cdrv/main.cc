#include "cdrv/driver.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/subprocess.h"

int main(int argc, char** argv) {
    open_diagnostics("cdrv");
    install_out_of_memory_handler();
    install_run_cleanup();
    // Only for naming files in messages; the compiler needs no more than the
    // current directory itself.
    if (const char* directory = get_working_dir()) set_working_directory(directory);
    return run_driver(argc, argv);
}
