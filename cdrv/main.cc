#include "cdrv/driver.h"
#include "common/diagnostics.h"
#include "common/memory.h"
#include "common/paths.h"
#include "common/settings.h"

int main(int argc, char** argv) {
    program_name = "cdrv";
    open_diagnostics();
    install_out_of_memory_handler();
    // Only for naming files in messages; the compiler needs no more than the
    // current directory itself.
    if (const char* directory = get_working_dir()) working_directory = directory;
    return run_driver(argc, argv);
}
