#include "listing/compile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "listing/listing_line.h"
#include "support/atomic_file.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/stall_watch.h"
#include "support/subprocess.h"
#include "support/temporary_files.h"
#include "support/text.h"
#include "support/work_place.h"

// The options that choose what the driver produces or how hard it works
// would spoil or slow the listing run: -O..., -S..., -c..., -g..., and -o
// with the word after it.
static bool is_dropped_alone(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' &&
           (word[1] == 'O' || word[1] == 'S' || word[1] == 'c' || word[1] == 'g');
}

static bool drops_next_word(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' && word[1] == 'o';
}

// The characters a backslash keeps its meaning before inside double quotes.
static bool escapable_in_double_quotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

// Reads one word starting at p (not a blank) as the shell does, without
// expanding anything: single quotes keep every character, double quotes
// every one but a backslash before $ ` " \\ or a newline, and a backslash
// outside quotes keeps the next character; a backslash-newline is removed.
// Returns the place after the word, or null when a quote is not closed.
static const char* read_shell_word(const char* p, std::string& word) {
    while (*p && !is_white_space(*p)) {
        if (*p == '\'') {
            const char* close = strchr(p + 1, '\'');
            if (!close) return nullptr;
            word.append(p + 1, close);
            p = close + 1;
        } else if (*p == '"') {
            for (p++; *p != '"'; p++) {
                if (!*p) return nullptr;
                if (*p != '\\' || !escapable_in_double_quotes(p[1])) {
                    word.push_back(*p);
                } else if (*++p != '\n') {
                    word.push_back(*p);
                }
            }
            p++;
        } else if (*p == '\\' && !p[1]) {
            // Nothing to escape: the backslash stands for itself.
            word.push_back(*p++);
        } else if (*p == '\\') {
            if (p[1] != '\n') word.push_back(p[1]);
            p += 2;
        } else {
            word.push_back(*p++);
        }
    }
    return p;
}

CompileCommand build_compile_command(const char* compiler_name, const char* options) {
    CompileCommand command;
    command.words.push_back(compiler_name);
    bool skip_next = false;
    for (const char* p = options;;) {
        while (is_white_space(*p)) p++;
        if (!*p) break;
        std::string word;
        p = read_shell_word(p, word);
        if (!p) fatal("unterminated quotation in the compiler options: %s\n", options);
        if (skip_next) {
            skip_next = false;
        } else if (drops_next_word(word)) {
            skip_next = true;
        } else if (!is_dropped_alone(word)) {
            command.words.push_back(word);
        }
    }
    return command;
}

void share_driver_probe() {
    std::string directory = make_temporary_directory(temporary_directory() + "/cdrv-probe.");
    // Without the file each driver probes its compiler itself: slower, no less right.
    if (directory.empty()) return;
    // The drivers write the file whole, through a temporary file beside it.
    std::string name = directory + "/options";
    register_temporary(name);
    if (setenv(driver_probe_variable, name.c_str(), 1) != 0) {
        (void)remove_temporary_path(name);
        (void)remove_temporary_path(directory);
    }
}

bool is_standard_option(const std::string& word) {
    return word.starts_with("-std=") || word.starts_with("--std=") || word == "-ansi";
}

const char* listing_standard(const std::vector<std::string>& words) {
    // The standards before C23, in every spelling the compiler takes.
    static const char* const older[] = {
        "c89",   "c90",   "c99",   "c9x",   "c11",   "c1x",   "c17",
        "c18",   "gnu89", "gnu90", "gnu99", "gnu9x", "gnu11", "gnu1x",
        "gnu17", "gnu18", "iso9899:1990", "iso9899:199409", "iso9899:1999",
        "iso9899:199x", "iso9899:2011", "iso9899:2017", "iso9899:2018",
    };
    const std::string* last = nullptr;
    for (const std::string& word : words)
        if (is_standard_option(word)) last = &word;
    if (last && *last == "-ansi") return nullptr;
    if (last) {
        std::string_view name = std::string_view(*last).substr(last->find('=') + 1);
        for (const char* standard : older)
            if (name == standard) return nullptr;
    }
    return "-std=gnu17";
}

const CompileCommand& command_for(const char* path, const CompileCommand& common,
                                  const OwnCommands* own) {
    if (own) {
        auto found = own->find(path);
        if (found != own->end()) return found->second;
    }
    return common;
}

CapturingChild start_syntax_check(const CompileCommand& command,
                                  const std::vector<std::string>& extra, const char* source) {
    std::vector<std::string> arguments = command.words;
    arguments.push_back("-fsyntax-only");
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(source);
    // A question about the code is asked of it as its listing read it.
    static const std::string listing_rules = std::string(driver_rules_variable) + "=listing";
    return start_capturing_errors(arguments,
                                  command.directory.empty() ? nullptr : command.directory.c_str(),
                                  listing_rules.c_str());
}

CapturedRun run_syntax_check(const CompileCommand& command, const std::vector<std::string>& extra,
                             const char* source) {
    CapturingChild child = start_syntax_check(command, extra, source);
    return finish_capturing_errors(child);
}

std::string listing_name(const char* source) {
    return work_file_name(std::string(source) + aux_suffix);
}

std::vector<std::string> compile_arguments(const CompileCommand& command, const char* source) {
    std::vector<std::string> arguments = command.words;
    arguments.insert(arguments.end(), {"-aux-info", std::string(source) + aux_suffix, "-S", "-o",
                                       "/dev/null", source});
    return arguments;
}

// The source name the driver is given: the short name, which is valid in
// the current directory where the driver runs, unless it names another file
// on this case-sensitive system (the short form ignores letter case) or
// looks like an option.
static std::string driver_source_name(const char* source_name) {
    const char* shortened = shorten_name(source_name);
    char* resolved = absolutize_name(nullptr, shortened);
    bool same_file = strcmp(resolved, source_name) == 0;
    free(resolved);
    if (!same_file) return source_name;
    if (shortened[0] == '-') return std::string("./") + shortened;
    return shortened;
}

// The source name the driver is given. In a database entry's directory the
// short name would name another file; the absolute name also has the driver
// name that directory in the listing's header.
static std::string given_name(const CompileCommand& command, const char* source_name) {
    return command.directory.empty() ? driver_source_name(source_name) : source_name;
}

// The source name the "compiling" line shows.
static std::string shown_name(const CompileCommand& command, const char* source_name) {
    return command.directory.empty() ? driver_source_name(source_name) : shorten_name(source_name);
}

// Opens the capture files of compile; false with errno set on failure.
static bool open_capture_files(ListingCompile& compile) {
    compile.output_fd = open_anonymous_temporary();
    if (compile.output_fd < 0) return false;
    compile.error_fd = open_anonymous_temporary();
    return compile.error_fd >= 0;
}

std::string listing_mark_name(const char* listing) { return std::string(listing) + ".mark"; }

// Marks the listing as in the making by this run until the run ends, in
// place of the marks of runs that are gone.
static void mark_listing_in_making(const std::string& listing) {
    std::string made;
    std::string mark = listing_mark_name(listing.c_str());
    (void)remove_abandoned_temporaries(mark.c_str());
    int fd = make_temporary_file(temporary_name_for(mark.c_str(), getpid()), 0, &made);
    // Without the mark, only a kill of this run would leave a listing that a
    // later run takes for one kept: nothing to stop the run for.
    if (fd >= 0) (void)close(fd);
}

// Makes the listing of compile afresh and empty: a regular file of that
// name (stale, or another user's) is removed first, and anything else there
// is refused, since the driver would write through it. False with the
// failure kept in compile.
static bool make_fresh_listing(ListingCompile& compile) {
    const char* name = compile.listing.c_str();
    struct stat status;
    if (lstat(name, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            compile.start_error = EEXIST;
            compile.error_format = "aux info file `%s' is not a regular file; refused";
            compile.error_argument = shorten_name(name);
            return false;
        }
        if (unlink(name) != 0 && errno != ENOENT) {
            compile.start_error = errno;
            compile.error_format = "can't delete aux info file `%s'";
            compile.error_argument = shorten_name(name);
            return false;
        }
    }
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        compile.start_error = errno;
        compile.error_format = "can't create aux info file `%s'";
        compile.error_argument = shorten_name(name);
        return false;
    }
    register_temporary(compile.listing);
    compile.listing_made = true;
    mark_listing_in_making(compile.listing);
    bool known = fstat(fd, &status) == 0;
    // Nothing was written: a failed close loses nothing.
    (void)close(fd);
    if (known) {
        compile.placeholder_device = status.st_dev;
        compile.placeholder_inode = status.st_ino;
        compile.placeholder_time = status.st_mtim;
    }
    return true;
}

ListingCompile start_listing_compile(const CompileCommand& command, const char* source_name,
                                     bool capture) {
    ListingCompile compile;
    compile.listing = listing_name(source_name);
    compile.captured = capture;
    compile.source = given_name(command, source_name);
    compile.shown = shown_name(command, source_name);
    // The driver would fail in the directory's place, and be blamed for it.
    if (!command.directory.empty() && access(command.directory.c_str(), X_OK) != 0) {
        compile.start_error = errno;
        compile.error_format = "can't enter compile directory `%s'";
        compile.error_argument = command.directory;
        return compile;
    }
    if (capture && !open_capture_files(compile)) {
        compile.start_error = errno;
        compile.error_format = "can't make a file for the compiler's output%s";
        return compile;
    }
    if (!make_fresh_listing(compile)) return compile;
    struct stat source_status;
    if (stat(source_name, &source_status) == 0) {
        compile.source_known = true;
        compile.source_size = source_status.st_size;
        compile.source_time = source_status.st_mtim;
    }
    std::vector<std::string> arguments = compile_arguments(command, compile.source.c_str());
    // A listing made away from its source is named in full.
    if (works_elsewhere(source_name)) {
        auto option = std::find(arguments.rbegin(), arguments.rend(), "-aux-info");
        *option.base() = compile.listing;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ChildSetup setup;
    if (!command.directory.empty()) setup.directory = command.directory.c_str();
    setup.output_fd = compile.output_fd;
    setup.error_fd = compile.error_fd;
    compile.driver = command.words[0];
    const char* error_argument = nullptr;
    compile.pid = start_child(argv[0], argv.data(), setup, &compile.error_format, &error_argument);
    if (compile.pid < 0) {
        compile.start_error = errno;
        compile.error_argument = error_argument;
    }
    return compile;
}

// What was captured in fd; closes fd. A failure is reported.
static std::string take_capture(int fd) {
    std::string text;
    if (fd < 0) return text;
    int failure = lseek(fd, 0, SEEK_SET) == 0 ? read_to_end(fd, &text) : errno;
    if (failure) error("can't show the compiler's output: %s\n", error_text(failure));
    if (close(fd) != 0) error("can't close the compiler's output: %s\n", error_text(errno));
    return text;
}

// Writes the compiler's text to destination.
static void show_output(const std::string& text, int destination) {
    if (text.empty()) return;
    // The compiler's words start on a line of their own.
    clear_progress();
    if (int failure = write_fully(destination, text.data(), text.size()))
        error("can't show the compiler's output: %s\n", error_text(failure));
}

// True when place (what a message starts with) is a line of a file:
// "FILE:LINE" or "FILE:LINE:COLUMN", not "cc1".
static bool is_line_place(std::string_view place) {
    int numbers = 0;
    for (; numbers < 2; numbers++) {
        size_t colon = place.rfind(':');
        if (colon == std::string_view::npos || colon + 1 == place.size()) break;
        std::string_view number = place.substr(colon + 1);
        if (!std::all_of(number.begin(), number.end(), is_digit)) break;
        place = place.substr(0, colon);
    }
    return numbers > 0 && !place.empty();
}

// The first error the compiler found in the source, as it placed it
// ("bad.c:3:5: error: expected ';' before '}' token"), when the driver of
// compile failed on it alone: it exited (not killed) with a status other
// than 0 and said nothing of its own. Empty otherwise.
static std::string first_source_error(const ListingCompile& compile, const std::string& errors) {
    if (compile.pid < 0 || compile.wait_error || (compile.status >> 8) ||
        !(compile.status & 0xFF))
        return "";
    std::string driver = compile.driver.substr(compile.driver.rfind('/') + 1) + ": ";
    std::string first;
    bool own_words = false;
    for_each_line(errors, [&](std::string_view line) {
        own_words = own_words || line.starts_with(driver);
        size_t at = line.find(": error: ");
        if (at == std::string_view::npos) at = line.find(": fatal error: ");
        if (first.empty() && at != std::string_view::npos && is_line_place(line.substr(0, at)))
            first = std::string(line);
    });
    return own_words ? "" : plain_quotes(first);
}

// True when the listing of compile is still the empty file made for the
// driver: the driver wrote nothing.
static bool listing_untouched(const ListingCompile& compile) {
    struct stat status;
    return lstat(compile.listing.c_str(), &status) == 0 && status.st_size == 0 &&
           status.st_dev == compile.placeholder_device &&
           status.st_ino == compile.placeholder_inode &&
           status.st_mtim.tv_sec == compile.placeholder_time.tv_sec &&
           status.st_mtim.tv_nsec == compile.placeholder_time.tv_nsec;
}

// True when the source of compile is no longer as it was when the driver
// started, so that the listing may not describe it.
static bool source_changed(const ListingCompile& compile) {
    if (!compile.source_known) return false;
    // The name the driver was given: valid here, where it is relative.
    struct stat status;
    return stat(compile.source.c_str(), &status) != 0 || status.st_size != compile.source_size ||
           status.st_mtim.tv_sec != compile.source_time.tv_sec ||
           status.st_mtim.tv_nsec != compile.source_time.tv_nsec;
}

// True when the run of compile succeeded; otherwise false, after saying why.
static bool compile_succeeded(const ListingCompile& compile) {

    if (compile.pid < 0) {
        std::string format = std::string(compile.error_format) + ": %s\n";
        error(format.c_str(), compile.error_argument.c_str(), error_text(compile.start_error));
        return false;
    }
    if (compile.wait_error) {
        error("wait: %s\n", error_text(compile.wait_error));
        return false;
    }
    if (child_stalled(compile.pid)) {
        error("compiling `%s' made no progress for %d s (does it read a FIFO?); it was ended\n",
              compile.shown.c_str(), stall_bound());
        return false;
    }
    if (int signal = (compile.status >> 8) & 0x3FF) {
        error("subprocess got fatal signal %d compiling `%s'\n", signal, compile.shown.c_str());
        return false;
    }
    if (int code = compile.status & 0xFF) {
        error("%s exited with status %d\n", compile.driver.c_str(), code);
        return false;
    }
    if (listing_untouched(compile)) {
        error("%s wrote no aux info file for `%s'\n", compile.driver.c_str(),
              compile.shown.c_str());
        return false;
    }
    if (source_changed(compile)) {
        error("source file `%s' changed while it was compiled; not converted\n",
              compile.shown.c_str());
        return false;
    }
    return true;
}

bool finish_listing_compile(ListingCompile& compile) {
    std::string errors;
    if (compile.captured) {
        // The progress line names the file being listed already.
        if (!progress_shown()) info("compiling `%s'\n", compile.shown.c_str());
        fflush(stdout);
        show_output(take_capture(compile.output_fd), 1);
        errors = take_capture(compile.error_fd);
        compile.output_fd = compile.error_fd = -1;
    }
    // An error in the source that no option lowers: its first words say
    // why, the rest would bury them.
    std::string source_error = first_source_error(compile, errors);
    if (!source_error.empty()) {
        error("`%s' not converted: %s\n", compile.shown.c_str(), source_error.c_str());
    } else {
        show_output(errors, 2);
        if (compile_succeeded(compile)) return true;
    }
    // A listing of a failed run must not be read, now or by a later run.
    if (compile.listing_made && !remove_temporary_path(compile.listing))
        error("can't delete aux info file `%s': %s\n", shorten_name(compile.listing.c_str()),
              error_text(errno));
    return false;
}

bool make_aux_info(const CompileCommand& command, const char* source_name) {
    ListingCompile compile = start_listing_compile(command, source_name, true);
    if (compile.pid >= 0 && wait_started_child(compile.pid, &compile.status) < 0)
        compile.wait_error = errno;
    compile.ended = true;
    return finish_listing_compile(compile);
}
