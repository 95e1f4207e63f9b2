#include "editing/temporary_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"

std::string write_temporary_source(const char* path, std::string_view text, const char* kind) {
    std::string name = path;
    size_t slash = name.rfind('/');
    name.insert(slash + 1, ".");
    name += std::string(".") + kind + ".XXXXXX.c";
    int fd = mkstemps(name.data(), 2);
    if (fd < 0) return "";
    int failure = write_fully(fd, text.data(), text.size());
    if (close(fd) != 0 && !failure) failure = errno;
    if (failure) {
        unlink(name.c_str());
        errno = failure;
        return "";
    }
    return name;
}

void remove_temporary(const std::string& name) {
    if (unlink(name.c_str()) == 0 || errno == ENOENT) return;
    if (unlink(name.c_str()) != 0 && errno != ENOENT)
        error("can't delete temporary file `%s': %s\n", shorten_name(name.c_str()),
              error_text(errno));
}
