#include "editing/temporary_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "listing/listing_line.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/temporary_files.h"

std::string write_temporary_source(const char* path, std::string_view text, const char* kind) {
    std::string_view given = path;
    size_t base = given.rfind('/') + 1;  // 0 when there is no slash
    std::string name = std::string(given.substr(0, base)) + "." + std::string(given.substr(base)) +
                       "." + kind + ".XXXXXX.c";
    std::string made;
    int fd = make_temporary_file(name, 2, &made);
    if (fd < 0) return "";
    int failure = write_fully(fd, text.data(), text.size());
    if (close(fd) != 0 && !failure) failure = errno;
    // A listing the driver may write for the copy goes with it, also when
    // the run is ended early.
    if (!failure) register_temporary(made + aux_suffix);
    if (failure) {
        remove_temporary_path(made);
        errno = failure;
        return "";
    }
    return made;
}

void remove_temporary(const std::string& name) {
    if (remove_temporary_path(name)) return;
    if (!remove_temporary_path(name))
        error("can't delete temporary file `%s': %s\n", shorten_name(name.c_str()),
              error_text(errno));
}
