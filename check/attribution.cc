#include "check/attribution.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "check/stored_functions.h"
#include "check/unknown_lists.h"
#include "support/declarator.h"
#include "support/paths.h"
#include "support/text.h"

bool declares(std::string_view line, const char* function) {
    const char* end = line.data() + line.size();
    for (const char* at = find_identifier(line.data(), end, function); at;
         at = find_identifier(at + 1, end, function)) {
        const char* after = skip_white_space(at + strlen(function), end);
        if (after < end && *after == '(') return true;
    }
    return false;
}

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

namespace {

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

// The diagnostics that unit's old text has, by place, taken as its
// listing was: errors the command or the compiler's defaults make of
// warnings are warnings there, so that the check finds them as old.
void make_baseline(CheckState& check, CheckUnit& unit) {
    unit.baseline_made = true;
    std::vector<std::string> flags;
    for (const std::string& name : check.classes) flags.push_back("-W" + name);
    bool failed = false;
    std::vector<Diagnostic> diagnostics =
        syntax_diagnostics(command_of(check, *unit.file), unit.file->file->path,
                           unit_text(check, unit, true, nullptr), flags, &failed,
                           CheckRules::listing);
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
// makes an error, that the old text did not have at its place; an error
// of no class (no warning made an error) always.
bool fails(CheckState& check, CheckUnit& unit, const Diagnostic& d) {
    if (d.is_error() && d.warning_class.empty()) return true;
    if (!d.is_error() && !is_error_by_default(d.warning_class)) return false;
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
    std::string message = single_blank_after_commas(plain_quotes(d.message));
    return (place.empty() ? "" : place + ": ") + message;
}

}  // namespace

bool has_own_edits(const CheckState& check, const std::string& function) {
    for (CheckedFile* file : check.files)
        for (const Replacement& r : file->file->edits.entries())
            if (r.kind != EditKind::insertion && r.changes(file->file->text))
                for (const char* owner : r.owners)
                    if (function == owner) return true;
    return false;
}

namespace {

// True when file holds an insertion of function's declaration.
bool inserts(const CheckedFile& file, const std::string& function) {
    for (const Replacement& r : file.file->edits.entries())
        if (r.kind == EditKind::insertion)
            for (const char* owner : r.owners)
                if (function == owner && declares(r.text, owner)) return true;
    return false;
}

// The converted function whose value d's caret points at, stored or passed
// into a pointer whose type no longer fits the function's new one; empty
// when d is not about such a pointer or the caret is at none.
std::string stored_converted_function(const CheckState& check, const Diagnostic& d) {
    if (d.warning_class != "incompatible-pointer-types") return "";
    auto found = check.by_path.find(d.place.file);
    if (found == check.by_path.end()) return "";
    std::string text = found->second->file->new_text();
    std::string function = function_at_caret(line_of_text(text, d.place.line), d.place.column);
    return !function.empty() && has_own_edits(check, function) ? function : "";
}

// The functions with edits of their own in the run that line of file's
// new text names, each once.
std::vector<std::string> converted_on_line(const CheckState& check, const CheckedFile& file,
                                           int line) {
    std::string text = file.file->new_text();
    std::vector<std::string> names;
    for_each_token(line_of_text(text, line), [&](std::string_view token) {
        std::string name(token);
        if (is_identifier_token(token) &&
            std::find(names.begin(), names.end(), name) == names.end() &&
            has_own_edits(check, name))
            names.push_back(std::move(name));
    });
    return names;
}

// True when d says that a call of function does not fit its prototype.
bool is_call_misfit(const Diagnostic& d, const std::string& function) {
    // "too few arguments to function 'f'", "passing argument 2 of 'f' ...",
    // "incompatible type for argument 1 of 'f'".
    return d.message.find("argument") != std::string::npos &&
           std::find(d.quoted.begin(), d.quoted.end(), function) != d.quoted.end();
}

// True when the promotions leave every parameter of function's new
// prototype alone: a call without the prototype passes what it reads.
bool keeps_promoted_parameters(const CheckState& check, const std::string& function) {
    for (const CheckedFile* file : check.files)
        for (const auto& w : file->file->conversion_warnings)
            if (function == w.function) return false;
    return true;
}

// The converted function whose prototype d finds a call in file not to
// fit, when only the run's insertion brings that prototype to file and the
// call can do without it; empty otherwise.
std::string misfit_call_without_prototype(const CheckState& check, const CheckedFile* file,
                                          const Diagnostic& d) {
    if (!file) return "";
    for (const std::string& name : d.quoted)
        if (is_call_misfit(d, name) && has_own_edits(check, name) && inserts(*file, name) &&
            keeps_promoted_parameters(check, name))
            return name;
    return "";
}

// What d is laid to: a converted function whose value it finds stored in
// an unfit pointer alone; otherwise the edits on its lines and on those of
// its notes, and the functions it names, or else the converted functions
// its line names; the file it stands in when nothing is.
std::vector<Hold> attribute(const CheckState& check, const CheckUnit& unit, const Diagnostic& d) {
    std::vector<Hold> holds;
    std::string reason = reason_of(check, d);
    std::string stored = stored_converted_function(check, d);
    if (!stored.empty()) return {{stored, nullptr, reason}};
    auto add = [&](const std::string& function, CheckedFile* file) {
        for (const Hold& h : holds)
            if (h.function == function && h.file == file) return;
        holds.push_back({function, file, reason});
    };
    auto diagnosed = check.by_path.find(d.place.file);
    CheckedFile* diagnosed_file = diagnosed == check.by_path.end() ? nullptr : diagnosed->second;
    // One bad call keeps its own file's declaration without the prototype;
    // the function converts for every other caller.
    std::string misfit = misfit_call_without_prototype(check, diagnosed_file, d);
    if (!misfit.empty()) return {{misfit, diagnosed_file, reason, true}};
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
    // A line that holds no edit may still use a converted function, as an
    // argument or a value its new type no longer fits.
    if (holds.empty() && diagnosed_file)
        for (const std::string& name : converted_on_line(check, *diagnosed_file, d.place.line))
            add(name, nullptr);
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

}  // namespace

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
