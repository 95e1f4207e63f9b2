#include "cdrv/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cdrv/listing_repair.h"
#include "cdrv/listing_rules.h"
#include "cdrv/self_description.h"
#include "listing/compile.h"
#include "listing/listing_line.h"
#include "cdrv/source_cache.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/atomic_file.h"
#include "support/file_io.h"
#include "support/subprocess.h"
#include "support/temporary_files.h"
#include "support/text.h"

namespace {

// Compiler options whose argument is the next word.
// clang-format off
const char* const separate_argument_options[] = {
    "-o", "-aux-info", "-x", "-I", "-D", "-U", "-include", "-imacros", "-idirafter",
    "-iprefix", "-isystem", "-iquote", "-isysroot", "-imultilib", "-iwithprefix",
    "-iwithprefixbefore", "-MF", "-MT", "-MQ", "-Xlinker", "-Xassembler", "-Xpreprocessor",
    "-L", "-T", "-u", "-z", "-B", "--param", "-l",
};
// clang-format on



// Reports the failed step of replacing the listing named path.
void report_replace_failure(const char* path, const ReplaceFailure& failure) {
    const char* reason = error_text(failure.error);
    switch (failure.step) {
        case ReplaceStep::create:
            error("can't create a temporary file for `%s': %s\n", path, reason);
            break;
        case ReplaceStep::write:
        case ReplaceStep::sync:
            error("error writing file `%s': %s\n", shorten_name(failure.temporary.c_str()), reason);
            break;
        case ReplaceStep::mode:
            error("can't set the mode of a temporary file for `%s': %s\n", path, reason);
            break;
        case ReplaceStep::close:
            error("can't close the temporary file for `%s': %s\n", path, reason);
            break;
        // The listing is replaced without a check that it is unchanged, so
        // only the rename itself can fail at the end.
        case ReplaceStep::changed:
        case ReplaceStep::rename:
            error("can't replace `%s': %s\n", path, reason);
            break;
    }
    if (failure.cleanup_error)
        error("can't remove `%s': %s\n", failure.temporary.c_str(),
              error_text(failure.cleanup_error));
}

// Replaces the listing named path with content, keeping its permission
// bits. False after reporting a failure.
bool replace_listing(const char* path, const std::string& content) {
    struct stat status;
    if (stat(path, &status) != 0) {
        error("can't get status of `%s': %s\n", path, error_text(errno));
        return false;
    }
    std::optional<ReplaceFailure> failure = replace_file_atomically(path, content, status.st_mode);
    if (!failure) return true;
    report_replace_failure(path, *failure);
    return false;
}

// The header line the compiler writes at the top of a listing.
const char empty_listing_header[] = "/* compiled from: . */\n";

// Rewrites the listing named name into the form ansify and knrify read; a
// source file outside the current directory asks for an absolute compile
// directory in its header. False after a reported failure, when the listing
// may be left unmended. A listing the compiler did not write is left alone;
// every other one ends with the closing line.
bool mend_listing(const std::string& name, bool source_elsewhere) {
    std::string listing;
    if (int failure = read_whole_file(name.c_str(), &listing)) {
        if (failure == ENOENT) return true;
        error("can't read aux info file `%s': %s\n", name.c_str(), error_text(failure));
        return false;
    }
    // The compiler writes whole lines, and says nothing when the disk has
    // no room for the rest.
    if (!listing.empty() && listing.back() != '\n') {
        error("the compiler wrote a truncated aux info file `%s'; is the disk full?\n",
              name.c_str());
        return false;
    }
    // The compiler writes nothing at all for a source that declares no
    // function; the header it would write tells the programs that read the
    // listing that it is whole, where an empty file may be one the disk had
    // no room for.
    std::string whole = listing.empty() ? std::string(empty_listing_header) : listing;
    // The compiler names the directory it ran in "."; the programs that read
    // the listing take a relative directory against the source file's own
    // directory, which is another one when the source lies elsewhere.
    SourceCache sources;
    std::string mended =
        repair_listing(whole, sources, source_elsewhere ? get_working_dir() : nullptr);
    if (sources.read_failed()) return false;
    // The closing line tells the readers that nothing of the listing is missing.
    mended += listing_end_line;
    return replace_listing(name.c_str(), mended);
}

// Removes the listing named name, which a failed run must not leave for a
// later run to trust.
void remove_listing(const std::string& name) {
    if (unlink(name.c_str()) != 0 && errno != ENOENT)
        error("can't remove `%s': %s\n", name.c_str(), error_text(errno));
}

// Removes the private directory made for a listing, with the listing in it.
// False after reporting a failure.
bool remove_private_directory(const std::string& directory, const std::string& listing) {
    bool removed = true;
    for (const std::string& path : {listing, directory}) {
        if (remove_temporary_path(path)) continue;
        error("can't remove `%s': %s\n", path.c_str(), error_text(errno));
        removed = false;
    }
    return removed;
}

// A fresh private directory beside the listing named name, in which the
// compiler writes it: the compiler follows whatever link is planted at the
// name, while the rename that puts the listing in place replaces the name
// itself. Empty after reporting a failure.
std::string private_directory_for(const std::string& name) {
    // Named as every temporary file beside a file, so that a later run
    // removes one a killed run left.
    remove_abandoned_temporaries(name.c_str());
    std::string prefix = temporary_name_for(name.c_str(), getpid());
    prefix.resize(prefix.size() - strlen("XXXXXX"));
    std::string directory = make_temporary_directory(prefix);
    if (directory.empty())
        error("can't make a temporary directory for `%s': %s\n", name.c_str(), error_text(errno));
    return directory;
}

// Where the compiler's standard error goes while it runs: a temporary file,
// so that the warnings of a listing run stay out of the way unless the
// compile fails.
struct CapturedErrors {
    FILE* file = nullptr;  // null: the compiler writes to cdrv's own standard error
    int saved = -1;        // cdrv's own standard error meanwhile
};

// Sends standard error to a fresh temporary file. When no temporary file can
// be had, the compiler's messages are shown as they come.
CapturedErrors capture_errors() {
    CapturedErrors captured;
    int fd = open_anonymous_temporary();
    if (fd < 0) return captured;
    captured.file = fdopen(fd, "w+");
    if (!captured.file) {
        (void)close(fd);
        return captured;
    }
    captured.saved = dup(STDERR_FILENO);
    if (captured.saved < 0 || dup2(fileno(captured.file), STDERR_FILENO) < 0) {
        if (captured.saved >= 0) close(captured.saved);
        fclose(captured.file);
        return CapturedErrors{};
    }
    return captured;
}

// Gives standard error back to cdrv and returns what the compiler wrote there.
std::string release_errors(CapturedErrors& captured) {
    std::string text;
    if (!captured.file) return text;
    bool restored = dup2(captured.saved, STDERR_FILENO) >= 0;
    int failure = errno;
    close(captured.saved);
    rewind(captured.file);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, captured.file)) > 0;)
        text.append(buffer, n);
    fclose(captured.file);
    if (!restored) error("can't restore standard error: %s\n", error_text(failure));
    return text;
}

// Runs the compiler with words; when errors is not null, what it writes to
// standard error goes there instead. Returns its status in the runner's
// encoding (signal number from bit 8 up), or -1 after reporting that it
// could not be run.
int run_compiler(const char* compiler, std::vector<std::string> words, std::string* errors) {
    std::vector<char*> child_argv;
    child_argv.push_back(const_cast<char*>(compiler));
    for (std::string& word : words) child_argv.push_back(word.data());
    child_argv.push_back(nullptr);

    CapturedErrors captured = errors ? capture_errors() : CapturedErrors{};
    const char* error_format;
    const char* error_argument;
    int child = spawn_child(compiler, child_argv.data(), &error_format, &error_argument);
    int failure = errno;
    int status = 0;
    bool waited = child >= 0 && wait_child(child, &status) >= 0;
    if (child >= 0 && !waited) failure = errno;
    std::string text = release_errors(captured);
    if (errors) *errors = std::move(text);
    if (child < 0) {
        std::string format = std::string(error_format) + ": %s\n";
        error(format.c_str(), error_argument, error_text(failure));
        return -1;
    }
    if (!waited) {
        error("wait: %s\n", error_text(failure));
        return -1;
    }
    return status;
}

// The exit status for the compiler's status in the runner's encoding; a
// signal is reported.
int exit_status_of(const char* compiler, int status) {
    if (status < 0) return 1;
    if (status <= 0xFF) return status;
    error("%s got fatal signal %d\n", compiler, status >> 8);
    return 128 + (status >> 8);
}

// What the compiler makes of an empty source asked for an aux-info
// listing in a temporary directory.
enum class Probe { writes, ignores, fails };

Probe probe_listings(const char* compiler) {
    std::string directory = make_temporary_directory(temporary_directory() + "/cdrv-probe.");
    if (directory.empty()) return Probe::writes;  // no way to tell: let the compile speak
    std::string listing = directory + "/probe.cX";
    register_temporary(listing);
    std::string ignored;
    int status = run_compiler(compiler, {"-aux-info", listing, "-fsyntax-only", "-x", "c",
                                         "/dev/null"},
                              &ignored);
    bool written = access(listing.c_str(), F_OK) == 0;
    (void)remove_private_directory(directory, listing);
    if (status != 0) return Probe::fails;
    return written ? Probe::writes : Probe::ignores;
}

// The first lines of the compiler's messages, which say in its own words
// what went wrong; the rest would bury the message above them.
std::string first_lines(const std::string& errors) {
    constexpr int shown = 5;
    std::string lines;
    int count = 0;
    for_each_line(errors, [&](std::string_view line) {
        if (count++ < shown) lines.append(line).push_back('\n');
    });
    return lines;
}

// Says that the compiler cannot do what cdrv is for, and shows what it
// said of the source it was given.
void report_no_listings(const char* compiler, Probe probe, const std::string& errors) {
    if (probe == Probe::ignores) {
        error("the compiler `%s' cannot write aux-info listings (it has no -aux-info option); "
              "set CDRV_CC to a compiler that has, such as gcc\n",
              compiler);
    } else {
        error("the compiler `%s' fails even on an empty source when asked for an aux-info "
              "listing; it says:\n",
              compiler);
    }
    std::string lines = first_lines(errors);
    fwrite(lines.data(), 1, lines.size(), stderr);
}

// Of permissive_candidates, the options compiler takes, asked of it with an
// empty source; none, after a reported failure, when it cannot be run or
// waited for.
std::optional<std::vector<std::string>> probe_permissive_options(const char* compiler) {
    std::vector<std::string> words = permissive_candidates();
    words.insert(words.end(), {"-fsyntax-only", "-x", "c", "/dev/null"});
    std::string messages;
    if (run_compiler(compiler, words, &messages) < 0) return std::nullopt;
    return taken_permissive_options(messages);
}

// The options that make compiler accept old code: kept for the run in the
// file the run's variable names, found by a probe the first time. A file
// that cannot be read or written costs only a probe more. None, after a
// reported failure, when the probe could not run.
std::optional<std::vector<std::string>> permissive_options(const char* compiler) {
    const char* cache = getenv(driver_probe_variable);
    std::string text;
    if (cache && *cache && read_whole_file(cache, &text) == 0)
        if (std::optional<std::vector<std::string>> kept = read_permissive_cache(text))
            return *kept;
    std::optional<std::vector<std::string>> permissive = probe_permissive_options(compiler);
    // Drivers running at once may each probe; the rename keeps the file whole.
    if (permissive && cache && *cache)
        (void)replace_file_atomically(cache, permissive_cache_text(*permissive), 0600);
    return permissive;
}

// True when the compile is to follow the rules of a listing: asked for by
// the run, or else a listing is written.
bool follows_listing_rules(const CommandLineShape& shape) {
    const char* rules = getenv(driver_rules_variable);
    if (rules && strcmp(rules, "listing") == 0) return true;
    if (rules && strcmp(rules, "command") == 0) return false;
    return !shape.aux_info.empty();
}

}  // namespace

bool takes_separate_argument(const std::string& word) {
    return std::ranges::any_of(separate_argument_options,
                               [&](const char* option) { return word == option; });
}

CommandLineShape shape_of(const std::vector<std::string>& arguments) {
    CommandLineShape shape;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& word = arguments[i];
        bool has_next = i + 1 < arguments.size();
        if (word == "-S") {
            shape.dash_s.push_back(i);
        } else if (word == "-c" || word == "-E") {
            shape.compiles_otherwise = true;
        } else if (word.starts_with("-o") && (word.size() > 2 || has_next)) {
            shape.output_count++;
            shape.output_option = i;
            shape.output_words = word.size() > 2 ? 1 : 2;
            shape.output = word.size() > 2 ? word.substr(2) : arguments[i + 1];
        } else if (word.starts_with("-aux-info=")) {
            shape.aux_info = word.substr(strlen("-aux-info="));
            shape.aux_info_word = i;
            shape.aux_info_joined = true;
        } else if (word == "-aux-info" && has_next) {
            shape.aux_info = arguments[i + 1];
            shape.aux_info_word = i + 1;
            shape.aux_info_joined = false;
        } else if (!word.starts_with("-") && word.find('/') != std::string::npos) {
            shape.operand_elsewhere = true;
        }
        if (takes_separate_argument(word)) i++;
    }
    return shape;
}

const char* real_compiler_name() {
    const char* name = getenv("CDRV_CC");
    return name && *name ? name : "cc";
}

std::vector<std::string> compiler_arguments(const std::vector<std::string>& arguments) {
    CommandLineShape shape = shape_of(arguments);
    std::vector<std::string> result;
    // The compiler records no implicit declaration for a built-in function
    // (exit, strcpy, ...) that a file calls without declaring it, since it
    // knows its type; the listing must show those calls like any other.
    if (!shape.aux_info.empty()) result.push_back("-fno-builtin");
    if (shape.dash_s.empty() || shape.compiles_otherwise || shape.output_count != 1 ||
        shape.output != "/dev/null") {
        result.insert(result.end(), arguments.begin(), arguments.end());
        return result;
    }
    for (size_t i = 0; i < arguments.size(); i++) {
        if (i == shape.dash_s.front()) {
            result.push_back("-fsyntax-only");
        } else if (i == shape.output_option) {
            i += shape.output_words - 1;
        } else if (std::ranges::find(shape.dash_s, i) == shape.dash_s.end()) {
            result.push_back(arguments[i]);
        }
    }
    return result;
}


// True, after reporting it, when something other than a regular file holds
// the listing's name: a link planted there would have the listing written
// through it (to a file of the attacker's choosing).
bool listing_name_refused(const std::string& name) {
    struct stat status;
    if (lstat(name.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return false;
    error("aux info file `%s' is not a regular file; refused\n", name.c_str());
    return true;
}

// The compiler writes the listing to the private one; mended there, it
// takes the name asked for by a rename. Returns cdrv's exit status.
int make_listing_privately(const char* compiler, std::vector<std::string> arguments,
                           const CommandLineShape& shape, const std::string& listing) {
    arguments[shape.aux_info_word] = (shape.aux_info_joined ? "-aux-info=" : "") + listing;
    std::string errors;
    int status = run_compiler(compiler, compiler_arguments(arguments), &errors);
    if (status < 0) return 1;
    // A compiler without the option may take the listing's name for a
    // source and fail, or ignore the option and succeed; one that cannot
    // run at all (its own parts missing) fails too. Either way it writes
    // nothing; an empty source tells which, and its own first lines say why.
    bool written = access(listing.c_str(), F_OK) == 0;
    if (!written && status <= 0xFF) {
        Probe probe = probe_listings(compiler);
        if (probe != Probe::writes) {
            report_no_listings(compiler, probe, errors);
            return 1;
        }
    }
    if (status != 0) {
        fwrite(errors.data(), 1, errors.size(), stderr);
        return exit_status_of(compiler, status);
    }
    if (!written) {
        error("the compiler wrote no aux info file `%s'\n", shape.aux_info.c_str());
        return 1;
    }
    if (!mend_listing(listing, shape.operand_elsewhere)) return 1;
    // A listing that was there keeps its permission bits.
    struct stat old;
    if (lstat(shape.aux_info.c_str(), &old) == 0 && chmod(listing.c_str(), old.st_mode & 07777) != 0) {
        error("can't change mode of `%s': %s\n", listing.c_str(), error_text(errno));
        return 1;
    }
    if (rename(listing.c_str(), shape.aux_info.c_str()) != 0) {
        error("can't rename a new aux info file to `%s': %s\n", shape.aux_info.c_str(),
              error_text(errno));
        return 1;
    }
    forget_temporary(listing);
    return 0;
}

// The whole run when a listing is asked for: the compiler's warnings are
// shown only when the compile fails, and a failed run leaves no listing.
static int make_listing(const char* compiler, const std::vector<std::string>& arguments,
                        const CommandLineShape& shape) {
    if (listing_name_refused(shape.aux_info)) return 1;
    std::string directory = private_directory_for(shape.aux_info);
    if (directory.empty()) return 1;
    std::string name = shape.aux_info;
    std::string listing = directory + "/" + name.substr(name.rfind('/') + 1);
    register_temporary(listing);
    int status = make_listing_privately(compiler, arguments, shape, listing);
    if (status != 0) remove_listing(shape.aux_info);
    // What is left behind is reported, and fails the run like any error.
    if (!remove_private_directory(directory, listing) && status == 0) return 1;
    return status;
}

int run_driver(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::optional<int> status = describe_self(arguments)) return *status;
    const char* compiler = real_compiler_name();
    CommandLineShape shape = shape_of(arguments);
    if (follows_listing_rules(shape)) {
        std::optional<std::vector<std::string>> permissive = permissive_options(compiler);
        // The compiler that could not be asked is not run: its failure is said.
        if (!permissive) return 1;
        arguments = listing_arguments(arguments, *permissive);
    }
    // The words moved: where the listing's name is must be found again.
    shape = shape_of(arguments);
    if (!shape.aux_info.empty()) return make_listing(compiler, arguments, shape);
    return exit_status_of(compiler, run_compiler(compiler, compiler_arguments(arguments), nullptr));
}
