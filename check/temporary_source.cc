#include "check/temporary_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <unordered_set>

#include "listing/listing_line.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/temporary_files.h"
#include "support/work_place.h"

std::string write_temporary_source(const char* path, std::string_view text, const char* kind) {
    // Copies a killed run left beside the file go before the first of this
    // run's; their writer's process id in their names tells them.
    static std::unordered_set<std::string> cleared;
    if (cleared.insert(path).second) remove_abandoned_temporaries(path);
    std::string name = work_file_name(copy_name_for(path, kind, getpid()));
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
