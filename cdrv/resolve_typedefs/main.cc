// The build-time steps of the library listing, from the library headers
// preprocessed with their line markers and #include lines (-E -dI):
//   resolve_library_typedefs MARKED SOURCE
// writes the library-prototype source SYSCALLS.c that cdrv lists;
//   resolve_library_typedefs MARKED LISTING OUTPUT
// writes cdrv's listing of it with the C library's internal type names
// resolved through the typedefs of the source, and each declaration's
// standard header noted after it.
#include <sys/stat.h>

#include <string>

#include "cdrv/library_headers.h"
#include "cdrv/library_typedefs.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/memory.h"

static std::string read_or_die(const char* path) {
    std::string text;
    if (int failure = read_whole_file(path, &text))
        fatal("can't read `%s': %s\n", path, error_text(failure));
    return text;
}

static void write_or_die(const char* path, const std::string& text) {
    if (auto failure = replace_file_atomically(path, text, 0644))
        fatal("can't write `%s': %s\n", path, error_text(failure->error));
}

int main(int argc, char** argv) {
    open_diagnostics("resolve_library_typedefs");
    if (argc != 3 && argc != 4)
        fatal("usage '%s MARKED SOURCE' or '%s MARKED LISTING OUTPUT'\n", argv[0], argv[0]);
    LibrarySource source = strip_line_markers(read_or_die(argv[1]));
    if (argc == 3) {
        write_or_die(argv[2], source.text);
        return 0;
    }
    std::string resolved = resolve_listing(read_or_die(argv[2]), read_typedefs(source.text));
    write_or_die(argv[3], note_headers(resolved, source.headers));
    return 0;
}
