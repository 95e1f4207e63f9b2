#include "listing/aux_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "listing/aux_line.h"
#include "listing/compile.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "run/settings.h"
#include "support/text.h"

namespace {

// The whole listing, with a NUL after its last byte; null after a failure,
// which has been reported.
char* read_listing(const char* aux_name, size_t size) {
    int fd = open(aux_name, O_RDONLY);
    if (fd < 0) {
        report("%s: can't open aux info file `%s' for reading: %s\n", program_name,
               shorten_name(aux_name), error_text(errno));
        return nullptr;
    }
    char* text = static_cast<char*>(alloc_huge(size + 1));
    long got = read_fully(fd, text, size);
    if (got < 0 || static_cast<size_t>(got) < size) {
        // A listing that shrank under us reads short without an error number.
        int error = got < 0 ? errno : EIO;
        report("%s: error reading aux info file `%s': %s\n", program_name, shorten_name(aux_name),
               error_text(error));
        free(text);
        if (close(fd) != 0)
            report("%s: error closing aux info file `%s': %s\n", program_name,
                   shorten_name(aux_name), error_text(errno));
        return nullptr;
    }
    text[size] = '\0';
    // A failed close has released the descriptor all the same: closing it
    // again could close a descriptor opened since.
    if (close(fd) != 0) {
        report("%s: error closing aux info file `%s': %s\n", program_name, shorten_name(aux_name),
               error_text(errno));
        free(text);
        return nullptr;
    }
    return text;
}

// The next line feed of the listing, which every line must end with.
const char* end_of_listing_line(const char* line, const char* end) {
    const char* line_feed = static_cast<const char*>(memchr(line, '\n', end - line));
    corrupt_unless(line_feed);
    return line_feed;
}

// Reads the header line: sets compile_directory to a fresh text ending in '/'
// and returns the start of the first declaration line.
const char* read_header(const char* text, const char* end, const char* source_name) {
    aux_line_number = 1;
    const char* line_end = end_of_listing_line(text, end);
    const char* directory = field_end(text, line_end) + 1;
    while (directory < line_end && *directory == ' ') directory++;
    const char* space = static_cast<const char*>(memchr(directory, ' ', line_end - directory));
    corrupt_unless(space && space + 1 < line_end);

    std::string name(directory, space);
    name += '/';
    if (!is_absolute_name(name.c_str())) {
        // Relative to the directory of the source, where the driver ran.
        const char* base_end = source_name;
        for (const char* p = source_name; *p; p++)
            if (is_separator(*p)) base_end = p + 1;
        name.insert(0, source_name, base_end - source_name);
        // The library listing's name is relative when -B was: the files it
        // names must still get absolute names, as every file_table key does.
        if (!is_absolute_name(name.c_str())) {
            char* absolute = absolutize_name(working_directory, name.c_str());
            name = std::string(absolute) + "/";
            free(absolute);
        }
    }
    compile_directory = dup_string(name.c_str());
    return line_end + 1;
}

// True when a file some line names was modified after aux_time.
bool names_newer_file(const char* first_line, const char* end, uint32_t aux_time) {
    aux_line_number = 2;
    for (const char* line = first_line; line < end; aux_line_number++) {
        const char* line_end = end_of_listing_line(line, end);
        if (line_file_is_newer(line, aux_time)) return true;
        line = line_end + 1;
    }
    return false;
}

void load_declarations(const char* first_line, const char* end, int is_syscalls) {
    aux_line_number = 2;
    for (const char* line = first_line; line < end; aux_line_number++) {
        const char* line_end = end_of_listing_line(line, end);
        char* restored = restore_typedef_names(line);
        parse_aux_line(restored ? restored : line, is_syscalls);
        free(restored);
        line = line_end + 1;
    }
}

}  // namespace

void read_aux_info(const char* source_name, int keep, int is_syscalls) {
    std::string aux_name = std::string(source_name) + aux_suffix;
    const char* aux = aux_name.c_str();
    // Once this call has made the listing it stays made: the listing is then
    // deleted after reading unless kept, and read without testing its
    // freshness again, since a source dated in the future (or a named file
    // whose status cannot be read) would have it made again for ever.
    bool made = false;
    for (;;) {
        if (access(aux, R_OK) != 0) {
            if (errno != ENOENT) {
                report("%s: can't read aux info file `%s': %s\n", program_name, shorten_name(aux),
                       error_text(errno));
                error_count++;
                return;
            }
            if (is_syscalls) {
                report("%s: warning: missing SYSCALLS file `%s'\n", program_name, aux);
                return;
            }
            made = true;
        }
        if (made) {
            if (!make_aux_info(source_name)) {
                error_count++;
                return;
            }
            if (access(aux, R_OK) != 0) {
                report("%s: can't read aux info file `%s': %s\n", program_name, shorten_name(aux),
                       error_text(errno));
                error_count++;
                return;
            }
        }

        struct stat aux_status;
        if (stat(aux, &aux_status) != 0) {
            report("%s: can't get status of aux info file `%s': %s\n", program_name,
                   shorten_name(aux), error_text(errno));
            error_count++;
            return;
        }
        if (aux_status.st_size == 0) return;
        uint32_t aux_time = static_cast<uint32_t>(aux_status.st_mtime);

        if (!is_syscalls) {
            struct stat source_status;
            if (stat(source_name, &source_status) != 0) {
                report("%s: can't get status of source file `%s': %s\n", program_name,
                       shorten_name(source_name), error_text(errno));
                error_count++;
                return;
            }
            if (!made && static_cast<uint32_t>(source_status.st_mtime) > aux_time) {
                made = true;
                continue;
            }
        }

        size_t size = static_cast<size_t>(aux_status.st_size);
        char* text = read_listing(aux, size);
        if (!text) return;
        if (made && !keep && unlink(aux) != 0)
            report("%s: can't delete aux info file `%s': %s\n", program_name, shorten_name(aux),
                   error_text(errno));

        const char* end = text + size;
        const char* first_line = read_header(text, end, source_name);
        if (!is_syscalls && !made && names_newer_file(first_line, end, aux_time)) {
            free(text);
            free(compile_directory);
            if (keep && unlink(aux) != 0) {
                report("%s: can't delete file `%s': %s\n", program_name, shorten_name(aux),
                       error_text(errno));
                return;
            }
            made = true;
            continue;
        }
        load_declarations(first_line, end, is_syscalls);
        free(text);
        free(compile_directory);
        return;
    }
}
