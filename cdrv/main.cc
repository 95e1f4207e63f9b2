#include "cdrv/driver.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"

int main(int argc, char** argv) {
    open_diagnostics("cdrv");
    install_out_of_memory_handler();
    // Only for naming files in messages; the compiler needs no more than the
    // current directory itself.
    if (const char* directory = get_working_dir()) set_working_directory(directory);
    return run_driver(argc, argv);
}
