#include "editing/temporary_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"

std::string write_temporary_source(const char* path, std::string_view text, const char* kind) {
    std::string_view given = path;
    size_t base = given.rfind('/') + 1;  // 0 when there is no slash
    std::string name = std::string(given.substr(0, base)) + "." + std::string(given.substr(base)) +
                       "." + kind + ".XXXXXX.c";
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
