#include "check/check_compile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "check/check_failure.h"
#include "check/temporary_source.h"
#include "listing/aux_info.h"
#include "listing/aux_line.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "support/stall_watch.h"
#include "support/subprocess.h"
#include "support/temporary_files.h"
#include "support/text.h"
#include "support/work_place.h"

void wait_for_check_compile(CheckCompile& run) {
    if (run.waited || run.pid < 0) return;
    run.waited = true;
    if (wait_started_child(run.pid, &run.status) != run.pid) run.wait_error = errno;
}

namespace {

// Every record of a checking listing is kept, whatever its style: the
// comparison reads the common head and whether the compiler made the
// declaration up.
TailResult keep_every_record(DeclRecord* record, const AuxDeclaration& line) {
    record->is_implicit = line.style == 'I';
    return TailResult::keep;
}

// Starts the driver on run.source with flags, by rules, its output thrown
// away and its standard error kept. A failure of the system is reported.
void start_driver(const CompileCommand& compile, const std::vector<std::string>& flags,
                  CheckCompile& run, CheckRules rules, bool syntax_only = false) {
    // In a database entry's directory the driver gets the absolute name, as
    // it did for the listing.
    run.compile = &compile;
    run.given = compile.directory.empty() ? shorten_name(run.source.c_str()) : run.source;
    run.directory = compile.directory;
    std::vector<std::string> arguments = compile_arguments(compile, run.given.c_str());
    if (syntax_only) {
        arguments = compile.words;
        arguments.push_back("-fsyntax-only");
        arguments.push_back(run.given);
    }
    arguments.insert(arguments.begin() + compile.words.size(), flags.begin(), flags.end());
    add_copy_include_options(arguments, run.path, run.source);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    run.null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (run.null < 0) {
        error("can't open `/dev/null': %s\n", error_text(errno));
        run.failed = true;
        return;
    }
    run.kept = open_anonymous_temporary();
    if (run.kept < 0) {
        error("can't make a temporary file for the compiler's messages: %s\n", error_text(errno));
        run.failed = true;
        return;
    }
    ChildSetup setup;
    if (!compile.directory.empty()) setup.directory = compile.directory.c_str();
    setup.output_fd = run.null;
    setup.error_fd = run.kept;
    static const std::string listing_rules = std::string(driver_rules_variable) + "=listing";
    static const std::string command_rules = std::string(driver_rules_variable) + "=command";
    if (rules == CheckRules::listing) setup.environment_entry = listing_rules.c_str();
    if (rules == CheckRules::command) setup.environment_entry = command_rules.c_str();
    const char* error_format = nullptr;
    const char* error_argument = nullptr;
    run.pid = start_child(argv[0], argv.data(), setup, &error_format, &error_argument);
    if (run.pid < 0) {
        int failure = errno;
        error((std::string(error_format) + ": %s\n").c_str(), error_argument, error_text(failure));
        run.failed = true;
    }
}

// Waits for the driver start_driver started and reads its messages; true
// when it exited with status 0. A failure of the system, a driver (or
// compiler) killed or, unless errors_expected (the compiler is asked what
// it rejects), a compile that failed for a reason other than its text's
// diagnostics, is reported and marks the run.
bool finish_driver(CheckCompile& run, std::string* messages, bool errors_expected = false) {
    wait_for_check_compile(run);
    if (run.wait_error) {
        error("wait: %s\n", error_text(run.wait_error));
        run.failed = true;
    }
    int status = run.status;
    const char* shown = shorten_name(run.path.c_str());
    if (!run.failed && run.pid >= 0 && child_stalled(run.pid)) {
        report_compiler_failure(run.path.c_str(),
                                "it made no progress for " + std::to_string(stall_bound()) +
                                    " s (does it read a FIFO?); it was ended");
        run.failed = true;
    }
    if (!run.failed && run.pid >= 0) {
        int signal = (status >> 8) & 0x3FF;
        // The driver reports a compiler killed by signal N as status 128 + N.
        if (!signal && (status & 0xFF) > 128) signal = (status & 0xFF) - 128;
        if (signal) {
            error("the compiler checking `%s' got fatal signal %d\n", shown, signal);
            run.failed = true;
        }
    }
    if (run.kept >= 0) {
        if (lseek(run.kept, 0, SEEK_SET) != 0 || read_to_end(run.kept, messages) != 0) {
            error("can't read the compiler's messages about `%s': %s\n", shown, error_text(errno));
            run.failed = true;
        }
        if (close(run.kept) != 0) {
            error("can't close the compiler's messages about `%s': %s\n", shown, error_text(errno));
            run.failed = true;
        }
    }
    if (run.null >= 0 && close(run.null) != 0) {
        error("can't close `/dev/null': %s\n", error_text(errno));
        run.failed = true;
    }
    // A compile that failed with no error at a line of the text failed for
    // a reason of its own (a full disk, say): the text is not judged by it.
    if (!run.failed && !errors_expected && run.pid >= 0 && status != 0) {
        std::string reason = compiler_failure(status & 0xFF, *messages);
        if (!reason.empty()) {
            report_compiler_failure(run.path.c_str(), reason);
            run.failed = true;
        }
    }
    if (run.failed) mark_check_failed();
    return !run.failed && run.pid >= 0 && status == 0;
}

// True when the declaration record gives its function no prototype: its
// own parameter list is "(/* ??? */)".
bool lacks_prototype(const DeclRecord* record) {
    std::string_view text = record->text;
    const char* key = record->func->key;
    size_t at = text.find(std::string(key) + " (");
    return at != std::string_view::npos &&
           text.substr(at + strlen(key) + 1).starts_with("(/* ??? */)");
}

// The types of the listing of run.source, by file, and the uses of
// functions without their prototypes; false after an error.
bool read_listing_types(const CheckCompile& run, const std::string& listing,
                        CheckOutcome* outcome) {
    std::map<std::string, TextTypes>* types = &outcome->types;
    if (access(listing.c_str(), R_OK) != 0) {
        error("the compiler left no readable listing `%s' while checking `%s': %s\n",
              shorten_name(listing.c_str()), shorten_name(run.path.c_str()), error_text(errno));
        return false;
    }
    // What the listing files is only read here: it gives its room back.
    ArenaMark mark = arena_mark();
    bool read = false;
    {
        Declarations declarations;
        declarations.fill_tail = keep_every_record;
        // The listing was made just now: the reader's word that it uses a
        // listing it found would only mislead.
        bool quiet = is_quiet();
        set_quiet(true);
        int errors_before = error_count();
        read_aux_info(declarations, run.source.c_str(), run.compile, false, true);
        set_quiet(quiet);
        // A listing cut short (the disk full) gives no types to compare.
        read = error_count() == errors_before;
        if (read) visit_entries(declarations.files, [&](NameEntry* entry) {
            if (!entry->file) return;
            // Text before the first "#line" is the compiled file's own.
            std::string key = entry->key == run.source ? run.path : std::string(entry->key);
            add_types((*types)[key], types_of(entry->file));
            for (const DeclRecord* r = entry->file->decls; r; r = r->next_in_file)
                if (r->is_implicit || (!r->is_definition && lacks_prototype(r)))
                    outcome->unprototyped.push_back({r->func->key, key, r->line, r->is_implicit});
        });
    }
    arena_release(mark);
    return read;
}

// Gives the files that diagnostics name their absolute names, as the driver
// run in directory named them. The text names its file with "#line": only a
// message about the command line names the copy.
void place_diagnostics(std::vector<Diagnostic>& diagnostics, const std::string& directory) {
    for (Diagnostic& diagnostic : diagnostics) {
        diagnostic.place.file = diagnostic_file_path(diagnostic.place.file, directory);
        for (DiagnosticPlace& place : diagnostic.note_places)
            place.file = diagnostic_file_path(place.file, directory);
    }
}

}  // namespace

CheckCompile start_check_compile(const CompileCommand& compile, const char* path,
                                 std::string_view text, const std::vector<std::string>& flags,
                                 CheckRules rules) {
    CheckCompile run;
    run.path = path;
    run.source = write_temporary_source(path, text, "verify");
    if (run.source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        run.failed = true;
        return run;
    }
    start_driver(compile, flags, run, rules);
    return run;
}

CheckOutcome finish_check_compile(CheckCompile& run) {
    CheckOutcome outcome;
    if (run.source.empty()) {
        outcome.failed = true;
        mark_check_failed();
        return outcome;
    }
    std::string listing = run.source + aux_suffix;
    std::string messages;
    bool compiled = finish_driver(run, &messages);
    outcome.diagnostics = read_diagnostics(messages);
    place_diagnostics(outcome.diagnostics, run.directory);
    if (compiled && !read_listing_types(run, listing, &outcome)) {
        run.failed = true;
        mark_check_failed();
    }
    outcome.compiled = compiled && !run.failed;
    outcome.failed = run.failed;
    remove_temporary(listing);
    remove_temporary(run.source);
    return outcome;
}

void abandon_check_compile(CheckCompile& run) {
    if (run.source.empty()) return;
    // A driver stopped early could leave its compiler writing on.
    wait_for_check_compile(run);
    if (run.kept >= 0) (void)close(run.kept);
    if (run.null >= 0) (void)close(run.null);
    (void)remove_temporary_path(run.source + aux_suffix);
    (void)remove_temporary_path(run.source);
}

namespace {

// Runs the driver of compile, syntax only with flags by rules, on a copy of text
// written beside path, and gives what it wrote to standard error (kept in
// a file, so that reading it takes the same calls each time). A failure of
// the system, or a compiler killed, is reported and sets *failed, and so is
// a compile that failed for a reason of its own unless errors_expected.
std::string syntax_run(const CompileCommand& compile, const char* path, std::string_view text,
                       const std::vector<std::string>& flags, bool* failed,
                       CheckRules rules = CheckRules::driver_default,
                       bool errors_expected = false) {
    CheckCompile run;
    run.path = path;
    run.source = write_temporary_source(path, text, "verify");
    std::string messages;
    if (run.source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        *failed = true;
        mark_check_failed();
        return messages;
    }
    start_driver(compile, flags, run, rules, true);
    finish_driver(run, &messages, errors_expected);
    remove_temporary(run.source);
    *failed = run.failed;
    return messages;
}

}  // namespace

std::vector<std::string> known_error_classes(const CompileCommand& compile, const char* path,
                                             bool* failed) {
    std::vector<std::string> flags;
    for (size_t i = 0; i < error_by_default_count; i++)
        flags.push_back(std::string("-Werror=") + error_by_default_classes[i]);
    // The compiler names the options it does not know in errors.
    std::string messages =
        syntax_run(compile, path, "", flags, failed, CheckRules::driver_default, true);
    if (*failed) return {};
    // The compiler names an option it does not know: "'-Werror=X': no
    // option '-WX'", quoted or not.
    std::vector<std::string> known;
    for (size_t i = 0; i < error_by_default_count; i++) {
        std::string name = std::string("-W") + error_by_default_classes[i];
        bool unknown = false;
        for (const char* quote : {"", "'", "\xE2\x80\x98"})
            for (const char* after : {"'", "\xE2\x80\x99", "\n", ";", " "})
                unknown = unknown || messages.find(std::string("no option ") + quote + name +
                                                   after) != std::string::npos;
        if (!unknown) known.push_back(error_by_default_classes[i]);
    }
    return known;
}

std::vector<Diagnostic> syntax_diagnostics(const CompileCommand& compile, const char* path,
                                           std::string_view text,
                                           const std::vector<std::string>& flags, bool* failed,
                                           CheckRules rules) {
    std::string messages = syntax_run(compile, path, text, flags, failed, rules);
    if (*failed) return {};
    std::vector<Diagnostic> diagnostics = read_diagnostics(messages);
    place_diagnostics(diagnostics, compile.directory);
    return diagnostics;
}

std::string diagnostic_file_path(const std::string& file, const std::string& directory) {
    if (file.empty() || file[0] == '/') return file;
    std::string base = directory.empty() ? std::string() : directory + "/";
    char* absolute = absolutize_name(nullptr, (base + file).c_str());
    std::string name = absolute;
    free(absolute);
    return name;
}

namespace {

// The file's real name, or empty when it does not exist; any other failure
// is reported.
std::string real_name(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
        if (errno != ENOENT && errno != ENOTDIR)
            error("can't find the real name of `%s': %s\n", shorten_name(path.c_str()),
                  error_text(errno));
        return "";
    }
    std::string name = real;
    free(real);
    return name;
}

// The real name of the first file named name in directories, or empty.
std::string found_in(const std::vector<std::string>& directories, std::string_view name) {
    for (const std::string& directory : directories) {
        std::string real = real_name(directory + std::string(name));
        if (!real.empty()) return real;
    }
    return "";
}

// Calls visit(line, name, real, beside) for each line of source_text, with
// the name a line includes, the real name of the file the driver would
// take, and whether it lies relative to the source's directory; empty
// names otherwise.
template <typename Visit>
void visit_included(std::string_view source_text, const char* source_path,
                    const IncludeSearch& search, Visit&& visit) {
    std::string directory(source_path, strrchr(source_path, '/') + 1);
    for_each_line(source_text, [&](std::string_view line) {
        IncludedHeader header = included_header(line);
        std::string_view name = header.name;
        std::string real;
        bool beside = false;
        if (!name.empty() && name[0] == '/') {
            real = real_name(std::string(name));
        } else if (!name.empty()) {
            if (header.quoted) {
                real = real_name(directory + std::string(name));
                beside = !real.empty();
                if (real.empty()) real = found_in(search.quoted, name);
            }
            if (real.empty()) real = found_in(search.bracketed, name);
        }
        visit(line, name, real, beside);
    }, LineFeed::kept);
}

// A "#line" directive naming line of path, written as a C string.
std::string line_directive(int line, const std::string& path) {
    std::string quoted;
    for (char c : path) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "#line " + std::to_string(line) + " \"" + quoted + "\"\n";
}

// True when text has a line "#pragma once".
bool says_once(std::string_view text) {
    bool once = false;
    for_each_line(text, [&](std::string_view line) {
        Directive directive = directive_of(line);
        once = once || (directive.name == "pragma" && directive.rest == "once");
    });
    return once;
}

// What append_check_text carries down the headers it inlines.
struct Inlining {
    const IncludeSearch& search;
    const InlineLookup& inlined;
    std::set<std::string> once;  // headers inlined that say "#pragma once"
};

// Appends text of path to out as check_text describes; depth bounds the
// inlining of headers that include each other.
void append_check_text(std::string& out, const std::string& path, std::string_view text,
                       Inlining& inlining, bool inlined_here, int depth) {
    std::string directory = path.substr(0, path.rfind('/') + 1);
    int line_number = 0;
    visit_included(text, path.c_str(), inlining.search,
                   [&](std::string_view line, std::string_view name, const std::string& real,
                       bool beside) {
        line_number++;
        std::optional<InlinedHeader> header;
        if (!real.empty() && depth < 8) header = inlining.inlined(real);
        if (header) {
            if (!inlining.once.count(real)) {
                if (says_once(header->text)) inlining.once.insert(real);
                out += line_directive(1, header->path);
                append_check_text(out, header->path, header->text, inlining, true, depth + 1);
                if (!header->text.empty() && header->text.back() != '\n') out += '\n';
            }
            out += line_directive(line_number + 1, path);
            return;
        }
        // The copy lies beside the source: a header's own includes are
        // found from the header's directory.
        if (inlined_here && beside) {
            out += "#include \"" + directory + std::string(name) + "\"\n";
            return;
        }
        out += line;
    });
}

}  // namespace

IncludeSearch include_search(const CompileCommand& compile) {
    IncludeSearch search;
    std::vector<std::string> system, after;
    static const struct {
        const char* option;
        int list;  // 0: quoted, 1: -I, 2: -isystem, 3: -idirafter
    } options[] = {{"-iquote", 0}, {"-isystem", 2}, {"-idirafter", 3}, {"-I", 1}};
    std::vector<std::string>* lists[] = {&search.quoted, &search.bracketed, &system, &after};
    for (size_t i = 1; i < compile.words.size(); i++) {
        const std::string& word = compile.words[i];
        for (const auto& o : options) {
            if (!word.starts_with(o.option)) continue;
            std::string directory = word.substr(strlen(o.option));
            if (directory.empty() && i + 1 < compile.words.size()) directory = compile.words[++i];
            // "-I-" once split the quoted search from the other.
            if (!directory.empty() && directory != "-")
                lists[o.list]->push_back(diagnostic_file_path(directory, compile.directory) + "/");
            break;
        }
    }
    search.bracketed.insert(search.bracketed.end(), system.begin(), system.end());
    search.bracketed.insert(search.bracketed.end(), after.begin(), after.end());
    return search;
}

std::vector<std::string> included_files(std::string_view source_text, const char* source_path,
                                        const IncludeSearch& search) {
    std::vector<std::string> included;
    visit_included(source_text, source_path, search,
                   [&](std::string_view, std::string_view, const std::string& real, bool) {
                       if (!real.empty()) included.push_back(real);
                   });
    return included;
}

std::vector<std::string> quoted_includes(std::string_view source_text, const char* source_path) {
    return included_files(source_text, source_path, {});
}

std::string check_text(const char* path, std::string_view text, const IncludeSearch& search,
                       const InlineLookup& inlined) {
    std::string out = line_directive(1, path);
    Inlining inlining{search, inlined, {}};
    append_check_text(out, path, text, inlining, false, 0);
    return out;
}
