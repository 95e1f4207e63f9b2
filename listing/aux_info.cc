#include "listing/aux_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "listing/aux_line.h"
#include "listing/listing_line.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "support/temporary_files.h"
#include "support/text.h"
#include "support/work_place.h"

namespace {

// The next line feed of the listing, which every line must end with. The
// compiler writes no NUL byte, and one would cut short the texts the records
// keep as C strings.
const char* end_of_listing_line(const ListingReader& reader, const char* line, const char* end) {
    const char* line_feed = static_cast<const char*>(memchr(line, '\n', end - line));
    reader.expect(line_feed != nullptr);
    reader.expect(memchr(line, '\0', line_feed - line) == nullptr);
    return line_feed;
}

// Reads the header line: sets the reader's compile directory (ending in
// '/') and returns the start of the first declaration line.
const char* read_header(ListingReader& reader, const char* text, const char* end,
                        const char* source_name) {
    reader.line_number = 1;
    const char* line_end = end_of_listing_line(reader, text, end);
    std::optional<std::string_view> directory =
        header_directory(std::string_view(text, line_end - text));
    reader.expect(directory && directory->data() + directory->size() + 1 < line_end);

    std::string name(*directory);
    name += '/';
    if (!is_absolute_name(name.c_str())) {
        // Relative to the directory of the source, where the driver ran.
        name.insert(0, source_name, system_directory_length(source_name));
        // The library listing's name is relative when -B was: the files it
        // names must still get absolute names, as every file table key does.
        if (!is_absolute_name(name.c_str())) {
            char* absolute = absolutize_name(nullptr, name.c_str());
            name = std::string(absolute) + "/";
            free(absolute);
        }
    }
    reader.compile_directory = name;
    return line_end + 1;
}

// True when a file some line names was modified after aux_time.
bool names_newer_file(ListingReader& reader, const char* first_line, const char* end,
                      const struct timespec& aux_time) {
    reader.line_number = 2;
    for (const char* line = first_line; line < end; reader.line_number++) {
        reader.line = line;
        const char* line_end = end_of_listing_line(reader, line, end);
        if (line_file_is_newer(reader, line, aux_time)) return true;
        line = line_end + 1;
    }
    return false;
}

void load_declarations(ListingReader& reader, const char* first_line, const char* end) {
    reader.line_number = 2;
    for (const char* line = first_line; line < end; reader.line_number++) {
        reader.line = line;
        const char* line_end = end_of_listing_line(reader, line, end);
        // Freed also when the line turns out corrupted.
        std::unique_ptr<char, decltype(&free)> restored(restore_typedef_names(line), free);
        parse_aux_line(reader, restored ? restored.get() : line);
        line = line_end + 1;
    }
}

// Opens the listing named aux for reading, refusing anything but a regular
// file before a read could block on it (a FIFO) or go through a link this
// run did not make (a listing that may be made; the library's listing may
// be a link). -1 after reporting a failure; else the descriptor, with its
// status in *status.
int open_listing(const char* aux, bool may_be_made, struct stat* status) {
    int fd;
    int failure = open_regular_file(aux, may_be_made, &fd, status);
    if (failure == not_regular_file || failure == EISDIR) {
        error("aux info file `%s' is not a regular file; refused\n", shorten_name(aux));
        return -1;
    }
    if (failure) {
        error("can't open aux info file `%s' for reading: %s\n", shorten_name(aux),
              error_text(failure));
        return -1;
    }
    return fd;
}

// Reads the listing open on fd, named aux, into *text and closes fd; false
// after reporting a failure.
bool read_listing(int fd, const char* aux, std::string* text) {
    int failure = read_to_end(fd, text);
    // The listing was only read: a failing close loses nothing.
    (void)close(fd);
    if (failure)
        error("error reading aux info file `%s': %s\n", shorten_name(aux), error_text(failure));
    return !failure;
}

// True when a listing found lying about may be used: one the running user
// (or root) owns. Anyone else's is made anew, for it may say anything.
bool trusted_owner(const struct stat& status) {
    return status.st_uid == geteuid() || status.st_uid == 0;
}

// True, after reporting it, when the listing this call just made for
// source_name is empty or cut short: the compiler writes a header line and
// whole lines, so the disk filled up (or the compiler broke off).
bool made_listing_is_cut(const std::string& text, const char* source_name) {
    if (text.empty()) {
        error("the compiler wrote an empty listing for `%s'; is the disk full?\n",
              shorten_name(source_name));
        return true;
    }
    // A driver other than cdrv (the compiler itself, say) writes no closing
    // line: a listing made just now needs only whole lines.
    if (text.back() != '\n') {
        error("the compiler wrote a truncated listing for `%s'; is the disk full?\n",
              shorten_name(source_name));
        return true;
    }
    return false;
}

// Removes the listing named aux that this call made, unless it is kept.
void dispose_of_made_listing(const char* aux, bool keep) {
    if (keep) {
        forget_temporary(aux);
        return;
    }
    if (!remove_temporary_path(aux))
        error("can't delete aux info file `%s': %s\n", shorten_name(aux), error_text(errno));
}

// The result of one look at a listing.
enum class Outcome { loaded, remake, failed };

// Reads the listing named aux once it exists: loads it, or asks for it to be
// made anew when it is older than a file it names (unless made is set).
Outcome load_listing(Declarations& declarations, const char* source_name, const char* aux,
                     const CompileCommand* compile, bool keep, bool made) {
    struct stat aux_status;
    int fd = open_listing(aux, compile != nullptr, &aux_status);
    if (fd < 0) {
        if (made) dispose_of_made_listing(aux, false);
        return Outcome::failed;
    }
    bool stale = false;
    if (compile && !made) {
        // The compiler writes nothing for a source that declares no
        // function, but an empty listing found lying about may as well be
        // the remains of a compile that failed: it is made anew.
        stale = aux_status.st_size == 0 || !trusted_owner(aux_status);
    }
    if (compile && !stale) {
        struct stat source_status;
        if (stat(source_name, &source_status) != 0) {
            error("can't get status of source file `%s': %s\n", shorten_name(source_name),
                  error_text(errno));
            (void)close(fd);
            if (made) dispose_of_made_listing(aux, false);
            return Outcome::failed;
        }
        stale = !made && is_later(source_status.st_mtim, aux_status.st_mtim);
    }
    if (stale) {
        (void)close(fd);
        return Outcome::remake;
    }

    std::string text;
    bool read = read_listing(fd, aux, &text);
    // The driver ends every listing with its closing line: a listing found
    // without it is what a run broken off during the compile (or a full
    // disk) left, even when it was cut at a line's end.
    if (read && compile && !made && !text.empty() && !ends_whole(text)) {
        note("listing `%s' was cut short; it is made anew\n", shorten_name(aux));
        return Outcome::remake;
    }
    bool cut = read && made && made_listing_is_cut(text, source_name);
    if (made) dispose_of_made_listing(aux, keep && read && !cut);
    if (!read || cut) return Outcome::failed;
    if (text.empty()) return Outcome::loaded;

    // The closing line holds no declaration. The library's listing may have
    // been written without one.
    size_t length = text.size();
    if (ends_whole(text)) length -= strlen(listing_end_line);
    ListingReader reader{declarations, aux, compile == nullptr, {}, 0, {}, nullptr, {}, made};
    reader.text_end = text.data() + length;
    // What a listing found lying about files is noted, to be taken back
    // should a later line of it turn out corrupted.
    std::vector<DeclRecord*> filed;
    if (compile && !made) reader.filed = &filed;
    ArenaMark mark = arena_mark();
    try {
        const char* end = reader.text_end;
        const char* first_line = read_header(reader, text.data(), end, source_name);
        if (compile && !made && names_newer_file(reader, first_line, end, aux_status.st_mtim)) {
            if (keep && unlink(aux) != 0) {
                error("can't delete file `%s': %s\n", shorten_name(aux), error_text(errno));
                return Outcome::failed;
            }
            return Outcome::remake;
        }
        load_declarations(reader, first_line, end);
    } catch (const CorruptedListing& corrupted) {
        unfile_decls(filed);
        arena_release(mark);
        note("aux info file `%s' corrupted at line %d; it was not made by this run and is made "
             "anew\n",
             shorten_name(aux), corrupted.line_number);
        return Outcome::remake;
    }
    if (compile && !made) info("using existing listing `%s'\n", shorten_name(aux));
    return Outcome::loaded;
}

}  // namespace

void read_aux_info(Declarations& declarations, const char* source_name,
                   const CompileCommand* compile, bool keep, bool made) {
    // The library listing lies where it was installed; a source's may lie
    // in the run's private place, where it cannot be kept.
    std::string aux_name =
        compile ? listing_name(source_name) : std::string(source_name) + aux_suffix;
    if (compile && works_elsewhere(source_name)) keep = false;
    const char* aux = aux_name.c_str();
    // Once this call has made the listing it stays made: the listing is then
    // deleted after reading unless kept, and read without testing its
    // freshness again, since a source dated in the future (or a named file
    // whose status cannot be read) would have it made again for ever.
    bool make = !made;
    struct stat status;
    bool found = !made && compile && lstat(aux, &status) == 0;
    if (found && !S_ISREG(status.st_mode)) {
        error("aux info file `%s' is not a regular file; refused\n", shorten_name(aux));
        return;
    }
    // A listing that a run killed while making it left: made anew, and gone
    // with this run.
    if (found && remove_abandoned_temporaries(listing_mark_name(aux).c_str())) made = true;
    if (!made && access(aux, R_OK) != 0) {
        if (errno != ENOENT) {
            error("can't read aux info file `%s': %s\n", shorten_name(aux), error_text(errno));
            return;
        }
        if (!compile) {
            note("warning: missing SYSCALLS file `%s'\n", aux);
            return;
        }
        made = true;
    }
    for (;;) {
        if (made) {
            if (make && !make_aux_info(*compile, source_name)) return;
            make = true;
            if (access(aux, R_OK) != 0) {
                error("can't read aux info file `%s': %s\n", shorten_name(aux), error_text(errno));
                return;
            }
        }
        Outcome outcome = load_listing(declarations, source_name, aux, compile, keep, made);
        if (outcome != Outcome::remake) return;
        made = true;
    }
}
