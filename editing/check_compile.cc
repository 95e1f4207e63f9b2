#include "editing/check_compile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "editing/temporary_source.h"
#include "listing/aux_info.h"
#include "listing/aux_line.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "support/subprocess.h"
#include "support/text.h"

namespace {

// Every record of a checking listing is kept, whatever its style: the
// comparison reads the common head and whether the compiler made the
// declaration up.
TailResult keep_every_record(DeclRecord* record, const AuxDeclaration& line) {
    record->is_implicit = line.style == 'I';
    return TailResult::keep;
}

// A file for a child's standard error, deleted already: read back once the
// child ended. -1, after an error, when none can be made.
int anonymous_file() {
    char name[] = "/tmp/verify-errors.XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || unlink(name) != 0) {
        error("can't make a temporary file: %s\n", error_text(errno));
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// The driver started on source (an absolute name) with its output thrown
// away, where the command says; with want_errors, its standard error kept
// in an anonymous file. A failure to start is reported.
void start_quietly(const CompileCommand& compile, const char* source, bool want_errors,
                   TypesCompile& run) {
    // In a database entry's directory the driver gets the absolute name, as
    // it did for the listing.
    run.given = compile.directory.empty() ? shorten_name(source) : source;
    std::vector<std::string> arguments = compile_arguments(compile, run.given.c_str());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A failure here is the system's, not the text's: it is an error.
    run.null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (run.null < 0) {
        error("can't open `/dev/null': %s\n", error_text(errno));
        run.failed = true;
        return;
    }
    if (want_errors) run.kept = anonymous_file();
    ChildSetup setup;
    if (!compile.directory.empty()) setup.directory = compile.directory.c_str();
    setup.output_fd = run.null;
    setup.error_fd = run.kept >= 0 ? run.kept : run.null;
    const char* error_format = nullptr;
    const char* error_argument = nullptr;
    run.pid = start_child(argv[0], argv.data(), setup, &error_format, &error_argument);
    if (run.pid < 0) {
        int failure = errno;
        error((std::string(error_format) + ": %s\n").c_str(), error_argument, error_text(failure));
        run.failed = true;
    }
}

// Waits for the driver start_quietly started; true when it exited with
// status 0. What it wrote to standard error, when kept, goes to *messages.
bool finish_quietly(TypesCompile& run, std::string* messages) {
    int status = -1;
    bool ended = false;
    if (run.pid >= 0) {
        if (wait_started_child(run.pid, &status) != run.pid) {
            error("wait: %s\n", error_text(errno));
            run.failed = true;
        } else {
            ended = true;
        }
    }
    if (run.kept >= 0) {
        // Without the driver's messages the failure is only not narrowed.
        if (lseek(run.kept, 0, SEEK_SET) != 0 || read_to_end(run.kept, messages) != 0)
            messages->clear();
        close(run.kept);
    }
    if (run.null >= 0 && close(run.null) != 0) {
        error("can't close `/dev/null': %s\n", error_text(errno));
        run.failed = true;
        return false;
    }
    return ended && status == 0;
}

// The lines of the compiled source (given to the driver as given) that the
// driver's messages report errors at: "GIVEN:LINE:COLUMN: error: ...".
std::vector<int> error_lines_of(std::string_view messages, const std::string& given) {
    std::vector<int> lines;
    for_each_line(messages, [&](std::string_view line) {
        if (!line.starts_with(given) || line.size() <= given.size() || line[given.size()] != ':' ||
            line.find(": error: ") == std::string_view::npos)
            return;
        const char* digits = line.data() + given.size() + 1;
        if (is_digit(*digits)) lines.push_back(static_cast<int>(strtol(digits, nullptr, 10)));
    });
    return lines;
}

}  // namespace

TypesCompile start_types_compile(const CompileCommand& compile, const char* path,
                                 std::string_view text, bool want_error_lines) {
    TypesCompile run;
    run.compile = &compile;
    run.source = write_temporary_source(path, text, "verify");
    if (run.source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        run.failed = true;
        return run;
    }
    start_quietly(compile, run.source.c_str(), want_error_lines, run);
    return run;
}

std::optional<TextTypes> finish_types_compile(TypesCompile& run, std::vector<int>* error_lines) {
    if (run.source.empty()) return std::nullopt;
    std::string listing = run.source + aux_suffix;
    std::optional<TextTypes> types;
    std::string messages;
    bool compiled = finish_quietly(run, &messages);
    if (error_lines && !compiled) *error_lines = error_lines_of(messages, run.given);
    if (compiled && access(listing.c_str(), R_OK) == 0) {
        // What the listing files is only read here: it gives its room back.
        ArenaMark mark = arena_mark();
        {
            Declarations declarations;
            declarations.fill_tail = keep_every_record;
            // The listing was made just now: the reader's word that it uses
            // a listing it found would only mislead.
            bool quiet = is_quiet();
            set_quiet(true);
            read_aux_info(declarations, run.source.c_str(), run.compile, false);
            set_quiet(quiet);
            NameEntry* entry = lookup_or_add(declarations.files, run.source.c_str());
            types = entry->file ? types_of(entry->file) : TextTypes();
        }
        arena_release(mark);
    }
    remove_temporary(listing);
    remove_temporary(run.source);
    return types;
}

std::optional<TextTypes> compile_for_types(const CompileCommand& compile, const char* path,
                                           std::string_view text, std::vector<int>* error_lines) {
    TypesCompile run = start_types_compile(compile, path, text, error_lines != nullptr);
    return finish_types_compile(run, error_lines);
}

namespace {

// The name between the quotes of a line '#include "name"', or empty.
std::string_view quoted_include(std::string_view line) {
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string_view::npos || line[p] != '#') return {};
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string_view::npos || line.compare(p, 7, "include") != 0) return {};
    p = line.find_first_not_of(" \t", p + 7);
    if (p == std::string_view::npos || line[p] != '"') return {};
    size_t close = line.find('"', p + 1);
    if (close == std::string_view::npos) return {};
    return line.substr(p + 1, close - p - 1);
}

// The file's real name, or empty when it does not exist.
std::string real_name(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string name = real;
    free(real);
    return name;
}

// Calls visit(line, real) for each line of source_text, with the real name
// of the file the line includes by a quoted name relative to the source's
// directory, or an empty one.
template <typename Visit>
void visit_included(std::string_view source_text, const char* source_path, Visit&& visit) {
    std::string directory(source_path, strrchr(source_path, '/') + 1);
    while (!source_text.empty()) {
        size_t end = source_text.find('\n');
        end = end == std::string_view::npos ? source_text.size() : end + 1;
        std::string_view line = source_text.substr(0, end);
        std::string_view name = quoted_include(line);
        std::string real;
        if (!name.empty())
            real = real_name(name[0] == '/' ? std::string(name) : directory + std::string(name));
        visit(line, real);
        source_text.remove_prefix(end);
    }
}

}  // namespace

std::vector<std::string> quoted_includes(std::string_view source_text, const char* source_path) {
    std::vector<std::string> included;
    visit_included(source_text, source_path, [&](std::string_view, const std::string& real) {
        if (!real.empty()) included.push_back(real);
    });
    return included;
}

std::string with_header_inlined(std::string_view source_text, const char* source_path,
                                const char* header_path, std::string_view header_text) {
    std::string header = real_name(header_path);
    std::string text;
    bool found = false;
    visit_included(source_text, source_path, [&](std::string_view line, const std::string& real) {
        if (header.empty() || real != header) {
            text += line;
            return;
        }
        text += header_text;
        if (!header_text.empty() && header_text.back() != '\n') text += '\n';
        found = true;
    });
    return found ? text : "";
}
