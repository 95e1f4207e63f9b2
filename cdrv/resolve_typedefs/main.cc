// resolve_library_typedefs SOURCE LISTING OUTPUT: writes the listing of the
// library-prototype source with the C library's internal type names
// resolved through the typedefs of SOURCE, its preprocessed text. Run at
// build time, after cdrv has made LISTING.
#include <sys/stat.h>

#include <string>

#include "cdrv/library_typedefs.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/memory.h"

int main(int argc, char** argv) {
    open_diagnostics("resolve_library_typedefs");
    install_out_of_memory_handler();
    if (argc != 4) fatal("usage '%s SOURCE LISTING OUTPUT'\n", argv[0]);
    std::string source, listing;
    for (auto [path, text] : {std::pair{argv[1], &source}, std::pair{argv[2], &listing}})
        if (int failure = read_whole_file(path, text))
            fatal("can't read `%s': %s\n", path, error_text(failure));
    std::string resolved = resolve_listing(listing, read_typedefs(source));
    if (auto failure = replace_file_atomically(argv[3], resolved, 0644))
        fatal("can't write `%s': %s\n", argv[3], error_text(failure->error));
    return 0;
}
