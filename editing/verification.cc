#include "editing/verification.h"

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
#include "support/declarator.h"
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

// Runs of white space become one space.
std::string canonical(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (is_white_space(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

void add_types(TextTypes& types, const TextTypes& more) {
    for (const auto& [function, added] : more) {
        FunctionTypes& into = types[function];
        into.definitions.insert(into.definitions.end(), added.definitions.begin(),
                                added.definitions.end());
        into.declarations.insert(into.declarations.end(), added.declarations.begin(),
                                 added.declarations.end());
    }
}

TextTypes types_of(const SourceFile* source) {
    TextTypes types;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        // An implicit declaration is the compiler's guess, not a type the
        // text gives.
        if (r->is_implicit) continue;
        FunctionTypes& function = types[r->func->key];
        (r->is_definition ? function.definitions : function.declarations)
            .push_back(canonical(r->text));
    }
    return types;
}

namespace {

// The parameter lists of a declarator text of function, leftmost first, and
// its text outside them; false when the name or its lists are not there.
bool split_lists(const std::string& function, std::string_view text, std::string* outside,
                 std::vector<std::string>* lists) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = find_identifier(begin, end, function);
    if (!at) return false;
    const char* open = skip_white_space(at + function.size(), end);
    if (open == end || *open != '(') return false;
    std::vector<ParamList> found = lists_forward(open, end);
    if (found.empty()) return false;
    const char* copied = begin;
    for (const ParamList& list : found) {
        outside->append(copied, list.open + 1);
        lists->push_back(canonical(std::string_view(list.open + 1, list.close - list.open - 1)));
        copied = list.close;
    }
    outside->append(copied, end);
    return true;
}

// True when two canonical parameter lists agree: the same text, except
// that a parenthesised list without a prototype, "(/* ??? */)", on either
// side matches any parenthesised group on the other.
bool lists_agree(std::string_view a, std::string_view b) {
    static const std::string_view unknown = "(/* ??? */)";
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool a_unknown = a.substr(i).starts_with(unknown);
        bool b_unknown = b.substr(j).starts_with(unknown);
        if ((a_unknown || b_unknown) && a[i] == '(' && b[j] == '(') {
            const char* a_close = match_close_paren(a.data() + i, a.data() + a.size());
            const char* b_close = match_close_paren(b.data() + j, b.data() + b.size());
            if (!a_close || !b_close) return false;
            i = a_close - a.data() + 1;
            j = b_close - b.data() + 1;
            continue;
        }
        if (a[i] != b[j]) return false;
        i++, j++;
    }
    return i == a.size() && j == b.size();
}

// The first text of news that agrees with none of olds, or null.
const std::string* disagreeing(const std::string& function, const std::vector<std::string>& olds,
                               const std::vector<std::string>& news) {
    for (const std::string& n : news) {
        bool agrees = olds.empty();
        for (const std::string& o : olds) agrees = agrees || same_declared_type(function, o, n);
        if (!agrees) return &n;
    }
    return nullptr;
}

}  // namespace

bool same_declared_type(const std::string& function, std::string_view a, std::string_view b) {
    if (a == b) return true;
    std::string outside_a, outside_b;
    std::vector<std::string> lists_a, lists_b;
    if (!split_lists(function, a, &outside_a, &lists_a) ||
        !split_lists(function, b, &outside_b, &lists_b))
        return false;
    if (outside_a != outside_b || lists_a.size() != lists_b.size()) return false;
    static const std::string unknown = "/* ??? */";
    for (size_t i = 0; i < lists_a.size(); i++)
        if (lists_a[i] != unknown && lists_b[i] != unknown && !lists_agree(lists_a[i], lists_b[i]))
            return false;
    return true;
}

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
    IncludedHeader header = included_header(line);
    return header.quoted ? header.name : std::string_view();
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
    for_each_line(source_text, [&](std::string_view line) {
        std::string_view name = quoted_include(line);
        std::string real;
        if (!name.empty())
            real = real_name(name[0] == '/' ? std::string(name) : directory + std::string(name));
        visit(line, real);
    }, LineFeed::kept);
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

std::vector<TypeChange> changed_types(const TextTypes& old_types, const TextTypes& new_types) {
    std::vector<TypeChange> changes;
    for (const auto& [function, before] : old_types) {
        auto found = new_types.find(function);
        if (found == new_types.end()) {
            changes.push_back({function, "is no longer declared"});
            continue;
        }
        const FunctionTypes& after = found->second;
        if (!before.definitions.empty() && after.definitions.empty()) {
            changes.push_back({function, "is no longer defined"});
            continue;
        }
        const std::string* changed = disagreeing(function, before.definitions, after.definitions);
        if (!changed) changed = disagreeing(function, before.declarations, after.declarations);
        if (changed) changes.push_back({function, "would be declared `" + *changed + "'"});
    }
    return changes;
}
