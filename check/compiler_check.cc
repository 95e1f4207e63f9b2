#include "check/compiler_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "check/check_compile.h"
#include "check/unknown_lists.h"
#include "editing/file_selection.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/subprocess.h"

namespace {

// True when line declares function: its name followed by a parameter list.
bool declares(std::string_view line, const char* function) {
    const char* end = line.data() + line.size();
    for (const char* at = find_identifier(line.data(), end, function); at;
         at = find_identifier(at + 1, end, function)) {
        const char* after = skip_white_space(at + strlen(function), end);
        if (after < end && *after == '(') return true;
    }
    return false;
}

// Takes the declarations of the functions for which drop(function) holds
// out of an insertion r of several functions' declarations, one a line;
// true when none of its functions is left.
template <typename Drop>
bool trim_insertion(Replacement& r, Drop&& drop) {
    std::vector<const char*> left;
    std::vector<const char*> dropped;
    for (const char* owner : r.owners) (drop(owner) ? dropped : left).push_back(owner);
    if (dropped.empty()) return false;
    if (left.empty() || r.kind != EditKind::insertion) return true;
    std::string kept;
    for (size_t at = 0; at < r.text.size();) {
        size_t end = r.text.find('\n', at);
        end = end == std::string::npos ? r.text.size() : end + 1;
        std::string_view line(r.text.data() + at, end - at);
        bool gone = false;
        for (const char* owner : dropped) gone = gone || declares(line, owner);
        if (!gone) kept += line;
        at = end;
    }
    r.text = std::move(kept);
    r.owners = std::move(left);
    return false;
}

// Drops the edits of file that belong to a function of held, and the
// declarations of a function of held_here from its insertions; true when
// that changed the text. An insertion of several functions' declarations
// loses only theirs.
bool drop_held_edits(EditedFile& file, const std::set<std::string>& held,
                     const std::set<std::string>& held_here = {}) {
    std::string before = file.new_text();
    file.edits.remove_if([&](Replacement& r) {
        return trim_insertion(r, [&](const char* owner) {
            return held.count(owner) || (r.kind == EditKind::insertion && held_here.count(owner));
        });
    });
    return file.new_text() != before;
}

}  // namespace

int hold_refused(std::vector<CheckedFile*>& edits, std::set<std::string>& held) {
    std::vector<std::pair<Refusal, const char*>> first;  // and the file's shown name
    int refused = 0;
    for (CheckedFile* edit : edits) {
        for (const Refusal& r : edit->file->refusals) {
            refused++;
            // A declaration not inserted leaves the calls as they were,
            // implicit, which the function's other conversions do not alter.
            if (r.kind == EditKind::insertion) continue;
            if (held.insert(r.function).second) first.push_back({r, edit->file->shown_name});
        }
    }
    std::set<std::string> dropped;
    for (CheckedFile* edit : edits) {
        for (const Replacement& r : edit->file->edits.entries())
            for (const char* owner : r.owners)
                if (held.count(owner) && r.changes(edit->file->text)) dropped.insert(owner);
        drop_held_edits(*edit->file, held);
    }
    static const char* const kinds[] = {"declaration", "definition", "declaration", "", ""};
    for (const auto& [r, shown] : first) {
        if (!dropped.count(r.function)) continue;
        loud_warning_at(shown, r.line, "`%s' left as it is: its %s here was not converted\n",
                        r.function, kinds[static_cast<int>(r.kind)]);
    }
    return refused;
}

namespace {

// Where the lines of an edit stand in its file's new text: first through
// last, and the line of the old text it starts on.
struct EditLines {
    const Replacement* edit;
    int first;
    int last;
    int old_line;
};

// The new-text lines of every edit of file, in order.
std::vector<EditLines> edit_lines(const EditedFile& file) {
    std::vector<EditLines> spans;
    int old_line = 1;
    int shift = 0;  // new lines less old ones, before the edit
    size_t counted = 0;
    for (const Replacement& r : file.edits.entries()) {
        old_line += std::count(file.text.begin() + counted, file.text.begin() + r.offset, '\n');
        counted = r.offset;
        int added = std::count(r.text.begin(), r.text.end(), '\n');
        int removed = std::count(file.text.begin() + r.offset, file.text.begin() + r.end(), '\n');
        spans.push_back({&r, old_line + shift, old_line + shift + added, old_line});
        shift += added - removed;
    }
    return spans;
}

// The line of file's old text that line of its new text comes from: the
// line an edit starts on for the lines it made.
int old_line_of(const EditedFile& file, int line) {
    int shift = 0;
    for (const EditLines& span : edit_lines(file)) {
        if (line < span.first) break;
        if (line <= span.last) return span.old_line;
        shift = span.last - span.old_line -
                static_cast<int>(std::count(file.text.begin() + span.edit->offset,
                                            file.text.begin() + span.edit->end(), '\n'));
    }
    return line - shift;
}

// The functions whose edits made line of file's new text; an insertion of
// several declarations gives only those on that line, as insertions.
void owners_at(const EditedFile& file, int line, std::vector<std::string>* functions,
               std::vector<std::string>* insertions) {
    for (const EditLines& span : edit_lines(file)) {
        const Replacement& r = *span.edit;
        if (line < span.first || line > span.last || !r.changes(file.text)) continue;
        if (r.kind != EditKind::insertion) {
            functions->insert(functions->end(), r.owners.begin(), r.owners.end());
            continue;
        }
        size_t at = 0;
        for (int n = span.first; n < line && at != std::string::npos; n++) {
            at = r.text.find('\n', at);
            if (at != std::string::npos) at++;
        }
        if (at == std::string::npos) continue;
        std::string_view text(r.text);
        std::string_view here = text.substr(at, text.find('\n', at) - at);
        for (const char* owner : r.owners)
            if (r.owners.size() == 1 || declares(here, owner)) insertions->push_back(owner);
    }
}

// What the check holds back for a reason: a function in every file, the
// insertion of a function's declaration in one file, or a whole file.
struct Hold {
    std::string function;  // empty: the whole file
    CheckedFile* file = nullptr;  // of an insertion, or the file held whole
    std::string reason;
};

// One text the check compiles: a source with the new texts of the headers
// of the run it includes, or a header no source of the run includes, alone.
struct CheckUnit {
    CheckedFile* file = nullptr;
    std::string passed;  // the text that last passed; empty: none yet
    bool baseline_made = false;
    bool baseline_failed = false;  // its compile failed, as reported
    // The old text's diagnostics of the classes GCC 14 makes errors:
    // (absolute file name, class, message) and the old lines they stand on.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<int>> baseline;
    bool old_types_made = false;
    std::optional<TextTypes> old_types;  // a header alone's, from its old text
    // Where the text that last passed uses functions without a prototype.
    std::vector<UnprototypedUse> unprototyped;
};

// What is held back: functions in every file, insertions of declarations
// in one file, and whole files.
struct Held {
    std::set<std::string> functions;
    std::map<CheckedFile*, std::set<std::string>> insertions;
    std::set<CheckedFile*> whole;
};

// A compile of a source's unit started while the run still converted.
struct EarlyCompile {
    std::string text;
    CheckCompile run;
};

// A converted source whose compile has not started yet, and the real name
// of the header of the run it waits for (empty: a free job).
struct WaitingSource {
    CheckedFile* file = nullptr;
    std::string header;
};

}  // namespace

// The state of the whole check.
struct CheckState {
    explicit CheckState(const CheckSettings& settings) : settings(settings) {}

    const CheckSettings& settings;
    std::vector<CheckedFile*> files;
    Held held;
    std::unordered_map<std::string, CheckedFile*> by_path;  // by absolute name
    std::unordered_map<std::string, CheckedFile*> headers;  // by real name
    // Whether a header outside the run includes one of the run's, by real
    // name, and its text when it does.
    std::unordered_map<std::string, std::optional<std::string>> bridges;
    std::vector<std::string> classes;  // of GCC 14's errors, that the driver knows
    std::vector<std::string> flags;    // that make them errors
    bool classes_asked = false;
    bool classes_failed = false;  // the compile that asks for them failed, as reported
    int count = 0;  // functions, insertions and files held back

    // While the run converts: the converted sources whose compile has not
    // started, and the compiles started, by source.
    std::vector<WaitingSource> waiting;
    std::map<std::string, EarlyCompile> early;
};

namespace {

// The real name of path, or empty with errno set.
std::string real_name_of(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real) return "";
    std::string name = real;
    free(real);
    return name;
}

const CompileCommand& command_of(const CheckState& check, const CheckedFile& file) {
    return command_for(file.file->path, *check.settings.compile, check.settings.own_commands);
}

// The text of the header real, outside the run, when it includes one of
// the run's headers, directly or through others like it; found as search
// says.
const std::optional<std::string>& bridge_text(CheckState& check, const std::string& real,
                                              const IncludeSearch& search) {
    auto known = check.bridges.find(real);
    if (known != check.bridges.end()) return known->second;
    // Taken as no bridge while it is read: headers may include each other.
    check.bridges[real] = std::nullopt;
    std::string text;
    if (in_system_include_dir(real.c_str()) || read_whole_file(real.c_str(), &text) != 0)
        return check.bridges[real];
    for (const std::string& header : included_files(text, real.c_str(), search)) {
        if (check.headers.count(header) || bridge_text(check, header, search)) {
            check.bridges[real] = std::move(text);
            break;
        }
    }
    return check.bridges[real];
}

// The text the check compiles for unit, and the headers of the run it
// inlines. A header outside the run that includes one of them is inlined
// too, so that no old text of the run's headers is read from the disk.
// While the run converts, a header of the run not converted yet has no new
// text: its real name goes to *pending, and the text is not the unit's.
std::string unit_text(CheckState& check, const CheckUnit& unit, bool old,
                      std::vector<CheckedFile*>* inlined, std::string* pending = nullptr) {
    const EditedFile& file = *unit.file->file;
    if (old) return check_text(file.path, unit.file->old_text(), {}, [](const std::string&) {
        return std::optional<InlinedHeader>();
    });
    IncludeSearch search = include_search(command_of(check, *unit.file));
    return check_text(file.path, file.new_text(), search, [&](const std::string& real) {
        auto found = check.headers.find(real);
        if (found == check.headers.end()) {
            const std::optional<std::string>& bridge = bridge_text(check, real, search);
            if (!bridge) return std::optional<InlinedHeader>();
            return std::optional<InlinedHeader>(InlinedHeader{real, *bridge});
        }
        if (!found->second) {
            if (pending && pending->empty()) *pending = real;
            return std::optional<InlinedHeader>();
        }
        if (std::find(inlined->begin(), inlined->end(), found->second) == inlined->end())
            inlined->push_back(found->second);
        return std::optional<InlinedHeader>(
            InlinedHeader{found->second->file->path, found->second->file->new_text()});
    });
}

// The diagnostics of the classes GCC 14 makes errors that unit's old
// text has, by place.
void make_baseline(CheckState& check, CheckUnit& unit) {
    unit.baseline_made = true;
    std::vector<std::string> flags;
    for (const std::string& name : check.classes) flags.push_back("-W" + name);
    bool failed = false;
    std::vector<Diagnostic> diagnostics =
        syntax_diagnostics(command_of(check, *unit.file), unit.file->file->path,
                           unit_text(check, unit, true, nullptr), flags, &failed);
    unit.baseline_failed = failed;
    for (const Diagnostic& d : diagnostics)
        if (!d.warning_class.empty())
            unit.baseline[{d.place.file, d.warning_class, d.message}].push_back(d.place.line);
}

// Compiles a text of unit (its new one with inlined headers, or its old
// one) without the options that make warnings errors, for its types;
// waits for it.
CheckOutcome compile_for_types(CheckState& check, const CheckUnit& unit, const std::string& text) {
    CheckCompile run =
        start_check_compile(command_of(check, *unit.file), unit.file->file->path, text, {});
    return finish_check_compile(run);
}

bool is_error_by_default(const std::string& warning_class) {
    for (size_t i = 0; i < error_by_default_count; i++)
        if (warning_class == error_by_default_classes[i]) return true;
    return false;
}

// How many lines from its old place the same diagnostic still counts as
// the old text's.
constexpr int baseline_slack = 2;

// True when d fails the check: an error, or a warning of a class GCC 14
// makes an error that the old text did not have at its place.
bool fails(CheckState& check, CheckUnit& unit, const Diagnostic& d) {
    if (d.is_error() && !is_error_by_default(d.warning_class)) return true;
    if (!is_error_by_default(d.warning_class)) return false;
    if (!unit.baseline_made) make_baseline(check, unit);
    int line = d.place.line;
    auto found = check.by_path.find(d.place.file);
    if (found != check.by_path.end()) line = old_line_of(*found->second->file, line);
    auto old = unit.baseline.find({d.place.file, d.warning_class, d.message});
    if (old == unit.baseline.end()) return true;
    // The compiler places some diagnostics (an undeclared parameter's type)
    // at whatever token it read last, which edits nearby can move by a line.
    return std::none_of(old->second.begin(), old->second.end(),
                        [&](int at) { return std::abs(at - line) <= baseline_slack; });
}

// The shown place and text of d: "util.c:40: too few arguments to
// function 'die'", its line that of the old text.
std::string reason_of(const CheckState& check, const Diagnostic& d) {
    int line = d.place.line;
    auto found = check.by_path.find(d.place.file);
    if (found != check.by_path.end()) line = old_line_of(*found->second->file, line);
    std::string place = d.place.file.empty() ? "" : shorten_name(d.place.file.c_str());
    if (line > 0) place += ":" + std::to_string(line);
    // The quotes of a UTF-8 locale become the plain ones of the messages.
    std::string message = d.message;
    for (const char* quote : {"\xE2\x80\x98", "\xE2\x80\x99"})
        for (size_t at; (at = message.find(quote)) != std::string::npos;) message.replace(at, 3, "'");
    return (place.empty() ? "" : place + ": ") + message;
}

// True when function has an edit that changes a text, other than an
// insertion, in some file of the run.
bool has_own_edits(const CheckState& check, const std::string& function) {
    for (CheckedFile* file : check.files)
        for (const Replacement& r : file->file->edits.entries())
            if (r.kind != EditKind::insertion && r.changes(file->file->text))
                for (const char* owner : r.owners)
                    if (function == owner) return true;
    return false;
}

// True when file holds an insertion of function's declaration.
bool inserts(const CheckedFile& file, const std::string& function) {
    for (const Replacement& r : file.file->edits.entries())
        if (r.kind == EditKind::insertion)
            for (const char* owner : r.owners)
                if (function == owner && declares(r.text, owner)) return true;
    return false;
}

// What d is laid to: the edits on its lines and on those of its notes,
// and the functions it names; the file it stands in when nothing is.
std::vector<Hold> attribute(const CheckState& check, const CheckUnit& unit, const Diagnostic& d) {
    std::vector<Hold> holds;
    std::string reason = reason_of(check, d);
    auto add = [&](const std::string& function, CheckedFile* file) {
        for (const Hold& h : holds)
            if (h.function == function && h.file == file) return;
        holds.push_back({function, file, reason});
    };
    CheckedFile* where = nullptr;
    std::vector<DiagnosticPlace> places = {d.place};
    places.insert(places.end(), d.note_places.begin(), d.note_places.end());
    for (const DiagnosticPlace& place : places) {
        auto found = check.by_path.find(place.file);
        if (found == check.by_path.end()) continue;
        if (!where) where = found->second;
        std::vector<std::string> functions, insertions;
        owners_at(*found->second->file, place.line, &functions, &insertions);
        for (const std::string& f : functions) add(f, nullptr);
        for (const std::string& f : insertions) add(f, found->second);
    }
    std::vector<std::string> named = d.quoted;
    named.insert(named.end(), d.note_quoted.begin(), d.note_quoted.end());
    for (const std::string& name : named) {
        if (has_own_edits(check, name)) {
            add(name, nullptr);
        } else if (where && inserts(*where, name)) {
            add(name, where);
        }
    }
    if (holds.empty()) holds.push_back({"", where ? where : unit.file, reason});
    return holds;
}

// The holds for the functions whose types the new text of unit changed, by
// the outcome of its compile.
std::vector<Hold> changed_type_holds(CheckState& check, CheckUnit& unit, CheckOutcome& outcome,
                                     const std::vector<CheckedFile*>& inlined) {
    std::vector<Hold> holds;
    std::vector<CheckedFile*> files = {unit.file};
    files.insert(files.end(), inlined.begin(), inlined.end());
    for (CheckedFile* file : files) {
        const char* path = file->file->path;
        TextTypes& after = outcome.types[path];
        TextTypes before;
        if (file != unit.file) {
            // A header's records hold what every source saw of it: only the
            // functions this source sees are compared.
            for (const auto& [function, types] : types_of(file->file->records))
                if (after.count(function)) before[function] = types;
        } else if (std::string_view(path).ends_with(".c")) {
            before = types_of(file->file->records);
        } else {
            if (!unit.old_types_made) {
                CheckOutcome old = compile_for_types(check, unit, unit_text(check, unit, true, nullptr));
                if (old.compiled) unit.old_types = old.types[path];
                unit.old_types_made = true;
            }
            if (!unit.old_types) {
                holds.push_back({"", file, "its old text does not compile alone, so no new one "
                                           "can be checked"});
                continue;
            }
            before = *unit.old_types;
        }
        std::vector<WrittenList> filled;
        if (check.settings.filled_lists) filled = *check.settings.filled_lists;
        ListRules old_rules{true, check.settings.empties_prototypes, filled};
        ListRules new_rules{false, check.settings.empties_prototypes,
                            written_pointer_lists(*file->file)};
        new_rules.written.insert(new_rules.written.end(), filled.begin(), filled.end());
        for (const TypeChange& change : changed_types(pin_unknown_lists(before, old_rules),
                                                      pin_unknown_lists(after, new_rules),
                                                      check.settings.made_void)) {
            std::string reason = "in `" + std::string(file->file->shown_name) + "' it " + change.cause;
            if (has_own_edits(check, change.function)) {
                holds.push_back({change.function, nullptr, reason});
            } else {
                holds.push_back({"", file, "`" + change.function + "' " + change.cause});
            }
        }
    }
    return holds;
}

// The holds that the outcome of unit's compile of text calls for; none when
// its new text passes.
std::vector<Hold> judge(CheckState& check, CheckUnit& unit, CheckOutcome& outcome,
                        const std::string& text, const std::vector<CheckedFile*>& inlined) {
    std::vector<Hold> holds;
    // The error is reported: no text goes unchecked.
    auto unchecked = [&] {
        std::vector<Hold> all = {{"", unit.file, "it could not be checked"}};
        for (CheckedFile* header : inlined) all.push_back({"", header, "it could not be checked"});
        return all;
    };
    if (outcome.failed) return unchecked();
    bool old_errors = false;  // of the classes GCC 14 makes errors, all old
    for (const Diagnostic& d : outcome.diagnostics) {
        if (!fails(check, unit, d)) {
            old_errors = old_errors || d.is_error();
            continue;
        }
        for (Hold& hold : attribute(check, unit, d)) holds.push_back(std::move(hold));
    }
    // Without the old text's diagnostics no new one can be told from them.
    if (unit.baseline_failed) return unchecked();
    // The old text had them too: the types come from a compile that takes them.
    if (holds.empty() && !outcome.compiled && old_errors) {
        outcome = compile_for_types(check, unit, text);
        if (outcome.failed) return judge(check, unit, outcome, text, inlined);
    }
    if (holds.empty() && !outcome.compiled)
        holds.push_back({"", unit.file, "the converted text does not compile"});
    if (holds.empty()) holds = changed_type_holds(check, unit, outcome, inlined);
    return holds;
}

// True when hold is among held.
bool is_held(const Held& held, const Hold& hold) {
    if (hold.function.empty()) return held.whole.count(hold.file) > 0;
    if (!hold.file) return held.functions.count(hold.function) > 0;
    auto here = held.insertions.find(hold.file);
    return here != held.insertions.end() && here->second.count(hold.function);
}

// Holds back what file's edits hold that is not held back yet, naming each
// function and each inserted declaration once, at the old line of its
// first edit there; returns how many it named.
int hold_with_file(CheckState& check, CheckedFile& file) {
    EditedFile& edited = *file.file;
    std::set<std::string>& insertions = check.held.insertions[&file];
    int named = 0;
    for (const EditLines& span : edit_lines(edited)) {
        const Replacement& r = *span.edit;
        for (const char* owner : r.owners) {
            if (check.held.functions.count(owner)) continue;
            if (r.kind != EditKind::insertion) {
                check.held.functions.insert(owner);
                // A function whose edits change nothing anywhere loses nothing.
                if (!has_own_edits(check, owner)) continue;
                loud_warning_at(edited.shown_name, span.old_line,
                                "`%s' left as it is with its file\n", owner);
            } else {
                if (!r.changes(edited.text) || !declares(r.text, owner) ||
                    !insertions.insert(owner).second)
                    continue;
                loud_warning_at(edited.shown_name, span.old_line,
                                "declaration of `%s' not inserted with its file\n", owner);
            }
            named++;
        }
    }
    return named;
}

// Applies a hold, saying why the first time; true when it held something
// new back.
bool apply(CheckState& check, const Hold& hold) {
    if (hold.function.empty()) {
        if (!check.held.whole.insert(hold.file).second) return false;
        note("`%s' left as it is: %s\n", hold.file->file->shown_name, hold.reason.c_str());
        int named = hold_with_file(check, *hold.file);
        hold.file->file->edits.clear();
        // The file counts once when nothing of it has a name to count.
        check.count += std::max(named, 1);
        return true;
    }
    if (hold.file) {
        if (!check.held.insertions[hold.file].insert(hold.function).second) return false;
        note("declaration of `%s' not inserted in `%s': %s\n", hold.function.c_str(),
             hold.file->file->shown_name, hold.reason.c_str());
        check.count++;
        return true;
    }
    if (!check.held.functions.insert(hold.function).second) return false;
    note("`%s' left as it is: %s\n", hold.function.c_str(), hold.reason.c_str());
    check.count++;
    return true;
}

// Drops, in every file, the edits the holds so far call for.
void drop_all_held(CheckState& check) {
    for (CheckedFile* file : check.files) {
        auto here = check.held.insertions.find(file);
        drop_held_edits(*file->file, check.held.functions,
                        here == check.held.insertions.end() ? std::set<std::string>()
                                                            : here->second);
    }
}

// The units of the check: every source, and every header no source of the
// run includes.
std::vector<CheckUnit> make_units(CheckState& check) {
    // What the run's conversion left: only the headers converted are the run's.
    check.headers.clear();
    check.bridges.clear();
    std::set<std::string> included;
    for (CheckedFile* file : check.files) {
        const char* path = file->file->path;
        check.by_path[path] = file;
        if (!std::string_view(path).ends_with(".c")) {
            std::string real = real_name_of(path);
            if (!real.empty()) {
                check.headers[real] = file;
            } else {
                error("can't find the real name of `%s': %s\n", file->file->shown_name,
                      error_text(errno));
            }
            continue;
        }
        IncludeSearch search = include_search(command_of(check, *file));
        for (const std::string& header : included_files(file->old_text(), path, search))
            included.insert(header);
    }
    std::vector<CheckUnit> units;
    for (CheckedFile* file : check.files) {
        const char* path = file->file->path;
        bool source = std::string_view(path).ends_with(".c");
        bool hosted = false;
        for (const auto& [real, header] : check.headers)
            hosted = hosted || (header == file && included.count(real));
        if (!source && hosted) continue;
        CheckUnit unit;
        unit.file = file;
        units.push_back(std::move(unit));
    }
    return units;
}

// A unit's compile of one round.
struct UnitCompile {
    bool started = false;
    std::string text;
    std::vector<CheckedFile*> inlined;
    CheckCompile run;
};

// True when neither the unit's file nor a header it inlines is changed.
bool unchanged(const CheckUnit& unit, const UnitCompile& compile) {
    if (unit.file->file->new_text() != unit.file->old_text()) return false;
    for (const CheckedFile* header : compile.inlined)
        if (header->file->new_text() != header->old_text()) return false;
    return true;
}

// Asks the driver, once, which classes GCC 14 makes errors it knows, with
// a copy of an empty text beside path; false when that compile failed, as
// reported.
bool error_classes_known(CheckState& check, const char* path) {
    if (!check.classes_asked) {
        check.classes_asked = true;
        check.classes = known_error_classes(*check.settings.compile, path, &check.classes_failed);
        for (const std::string& name : check.classes) check.flags.push_back("-Werror=" + name);
    }
    return !check.classes_failed;
}

// The compiles started while the run converted that are still running.
int early_running(const CheckState& check) {
    int running = 0;
    for (const auto& [path, early] : check.early)
        if (early.run.pid >= 0 && !child_has_ended(early.run.pid)) running++;
    return running;
}

// Starts the compile of a converted source's unit when every header of the
// run it inlines is converted; otherwise sets *header to the real name of
// one that is not and returns false. A unit that changes nothing is not
// compiled.
bool start_early_compile(CheckState& check, CheckedFile& file, std::string* header) {
    CheckUnit unit;
    unit.file = &file;
    UnitCompile compile;
    compile.text = unit_text(check, unit, false, &compile.inlined, header);
    if (!header->empty()) return false;
    if (unchanged(unit, compile) || !error_classes_known(check, file.file->path)) return true;
    EarlyCompile& early = check.early[file.file->path];
    early.text = std::move(compile.text);
    early.run = start_check_compile(command_of(check, file), file.file->path, early.text,
                                    check.flags);
    return true;
}

// Starts the compiles of the waiting sources that may start: up to jobs
// running, in the order of their conversion, each once the header it
// waited for is converted or known to stay as it is.
void start_waiting_compiles(CheckState& check) {
    int free_jobs = check.settings.jobs - early_running(check);
    for (auto waiting = check.waiting.begin(); waiting != check.waiting.end() && free_jobs > 0;) {
        auto header = check.headers.find(waiting->header);
        if (!waiting->header.empty() && header != check.headers.end() && !header->second) {
            ++waiting;
            continue;
        }
        waiting->header.clear();
        if (!start_early_compile(check, *waiting->file, &waiting->header)) {
            ++waiting;
            continue;
        }
        waiting = check.waiting.erase(waiting);
        free_jobs = check.settings.jobs - early_running(check);
    }
}

// Waits for the compiles started while the run converted that nothing
// took over, and forgets them.
void forget_early_compiles(CheckState& check) {
    for (auto& [path, early] : check.early) abandon_check_compile(early.run);
    check.early.clear();
    check.waiting.clear();
}

// Takes over, for each unit due, the compile started while the run
// converted when it compiles the text due; a compile of another text is
// waited for and forgotten. Returns how many it took over, all running.
int take_early_compiles(CheckState& check, const std::vector<CheckUnit>& units,
                        std::vector<UnitCompile>& compiles, const std::vector<bool>& due) {
    int taken = 0;
    for (size_t i = 0; i < units.size(); i++) {
        auto early = check.early.find(units[i].file->file->path);
        if (early == check.early.end() || !due[i] || early->second.text != compiles[i].text)
            continue;
        compiles[i].run = std::move(early->second.run);
        compiles[i].started = true;
        check.early.erase(early);
        taken++;
    }
    forget_early_compiles(check);
    return taken;
}

// One round: compiles every unit whose text changed since it last passed,
// up to jobs at once, and applies the holds their outcomes call for. True
// when every unit passed.
bool check_round(CheckState& check, std::vector<CheckUnit>& units, bool last) {
    std::vector<UnitCompile> compiles(units.size());
    std::vector<bool> due(units.size());
    for (size_t i = 0; i < units.size(); i++) {
        compiles[i].text = unit_text(check, units[i], false, &compiles[i].inlined);
        due[i] = compiles[i].text != units[i].passed && !unchanged(units[i], compiles[i]);
    }
    // What was held back before this round: a hold another unit made in
    // this round is no sign that holding stopped helping.
    const Held before = check.held;
    size_t next = 0;
    int running = take_early_compiles(check, units, compiles, due);
    // Starts the compiles due from next on, unit i's at least, while fewer
    // than jobs run.
    auto start_more = [&](size_t i) {
        for (; next < units.size() && (next <= i || running < check.settings.jobs); next++) {
            if (!due[next] || compiles[next].started) continue;
            compiles[next].run = start_check_compile(command_of(check, *units[next].file),
                                                     units[next].file->file->path,
                                                     compiles[next].text, check.flags);
            compiles[next].started = true;
            running++;
        }
    };
    bool passed = true;
    for (size_t i = 0; i < units.size(); i++) {
        if (!due[i]) continue;
        show_progress("checking", static_cast<int>(i + 1), static_cast<int>(units.size()),
                      units[i].file->file->shown_name);
        start_more(i);
        wait_for_check_compile(compiles[i].run);
        running--;
        // Its compiler is done: the next compile runs while its outcome is read.
        start_more(i);
        CheckOutcome outcome = finish_check_compile(compiles[i].run);
        std::vector<Hold> holds =
            judge(check, units[i], outcome, compiles[i].text, compiles[i].inlined);
        if (holds.empty()) {
            units[i].passed = compiles[i].text;
            units[i].unprototyped = std::move(outcome.unprototyped);
            continue;
        }
        passed = false;
        bool held_more = false;
        for (const Hold& hold : holds) {
            apply(check, hold);
            held_more = held_more || !is_held(before, hold);
        }
        // Nothing more to hold back, or no more rounds: the file goes whole.
        if (!held_more || last) {
            std::string reason = last ? "the compiler's check found no end"
                                      : holds.front().reason;
            apply(check, {"", units[i].file, reason});
            for (CheckedFile* header : compiles[i].inlined)
                if (last) apply(check, {"", header, reason});
        }
    }
    drop_all_held(check);
    return passed;
}

// The places where the run's files, as they will be, use a function
// without its prototype: a changed file's from its last passing compile,
// any other file's from the run's records of it.
std::vector<UnprototypedUse> unprototyped_uses(const CheckState& check,
                                               const std::vector<CheckUnit>& units) {
    std::set<std::string> changed;
    for (CheckedFile* file : check.files)
        if (file->file->new_text() != file->old_text()) changed.insert(file->file->path);
    std::vector<UnprototypedUse> uses;
    for (const CheckUnit& unit : units)
        for (const UnprototypedUse& use : unit.unprototyped)
            if (changed.count(use.file)) uses.push_back(use);
    for (const SourceFile* source : *check.settings.all_files) {
        if (changed.count(source->entry->key)) continue;
        for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
            if (r->is_implicit ||
                (!r->is_definition && !r->is_prototyped && r->func))
                uses.push_back({r->func->key, source->entry->key, r->line, r->is_implicit});
    }
    return uses;
}

// Holds back each function whose parameters the promotions change that a
// call of the run will reach without its prototype, naming such a place;
// true when it held one back.
bool hold_unprototyped_calls(CheckState& check, const std::vector<CheckUnit>& units) {
    std::set<std::string> promoted;
    for (CheckedFile* file : check.files)
        for (const auto& w : file->file->conversion_warnings)
            if (!check.held.functions.count(w.function)) promoted.insert(w.function);
    if (promoted.empty()) return false;
    bool held_one = false;
    for (const UnprototypedUse& use : unprototyped_uses(check, units)) {
        if (!promoted.count(use.function) || check.held.functions.count(use.function)) continue;
        int line = use.line;
        auto found = check.by_path.find(use.file);
        if (found != check.by_path.end()) line = old_line_of(*found->second->file, line);
        std::string reason = std::string(shorten_name(use.file.c_str())) + ":" +
                             std::to_string(line) +
                             (use.called ? ": called without a declaration"
                                         : ": declared without its prototype") +
                             ", so its callers there pass its parameters promoted";
        held_one = apply(check, {use.function, nullptr, reason}) || held_one;
    }
    if (held_one) drop_all_held(check);
    return held_one;
}

}  // namespace

CompilerCheck::CompilerCheck(const CheckSettings& settings,
                             const std::vector<const char*>& to_convert)
    : check_(std::make_unique<CheckState>(settings)) {
    // A header the run is still to convert: sources that include it wait.
    for (const char* path : to_convert) {
        std::string real = std::string_view(path).ends_with(".c") ? "" : real_name_of(path);
        if (!real.empty()) check_->headers[real] = nullptr;
    }
}

CompilerCheck::~CompilerCheck() { forget_early_compiles(*check_); }

void CompilerCheck::converted(CheckedFile& file) {
    const char* path = file.file->path;
    if (std::string_view(path).ends_with(".c")) {
        check_->waiting.push_back({&file, ""});
    } else if (std::string real = real_name_of(path); !real.empty()) {
        check_->headers[real] = &file;
    }
    start_waiting_compiles(*check_);
}

void CompilerCheck::not_converted(const char* path) {
    if (!std::string_view(path).ends_with(".c")) check_->headers.erase(real_name_of(path));
    start_waiting_compiles(*check_);
}

int CompilerCheck::check_edits(std::vector<CheckedFile*>& files, std::set<std::string>& held) {
    CheckState& check = *check_;
    check.files = files;
    check.held.functions = held;
    std::vector<CheckUnit> units = make_units(check);
    if (units.empty()) {
        forget_early_compiles(check);
        return 0;
    }
    if (!error_classes_known(check, units.front().file->file->path)) {
        forget_early_compiles(check);
        // The error is reported: without the classes no text is checked.
        for (CheckedFile* file : check.files) apply(check, {"", file, "it could not be checked"});
        held = check.held.functions;
        return check.count;
    }
    // A few rounds settle what breaks; more would only repeat the compiles.
    const int rounds = 6;
    for (int round = 1; round <= rounds; round++)
        if (check_round(check, units, round == rounds) && !hold_unprototyped_calls(check, units))
            break;
    held = check.held.functions;
    return check.count;
}
