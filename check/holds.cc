#include "check/holds.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "check/attribution.h"
#include "check/stored_functions.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// line, a declaration of function, with the function's own parameter list
// emptied: "extern int die ();", which agrees with an old-style definition.
std::string without_prototype(std::string_view line, const char* function) {
    const char* end = line.data() + line.size();
    for (const char* at = find_identifier(line.data(), end, function); at;
         at = find_identifier(at + 1, end, function)) {
        const char* open = skip_white_space(at + strlen(function), end);
        if (open == end || *open != '(') continue;
        const char* close = match_close_paren(open, end);
        if (!close) break;
        return std::string(line.data(), open + 1) + std::string(close, end);
    }
    return std::string(line);
}

// Takes the declarations of the functions for which drop(function) holds
// out of an insertion r of several functions' declarations, one a line;
// a function for which unprototype(function) holds keeps its declaration
// without a prototype instead, so that the calls it was inserted for stay
// declared as its kept old-style definition says. True when nothing of r
// is left.
template <typename Drop, typename Unprototype>
bool trim_insertion(Replacement& r, Drop&& drop, Unprototype&& unprototype) {
    std::vector<const char*> left;
    std::vector<const char*> dropped;
    for (const char* owner : r.owners) (drop(owner) ? dropped : left).push_back(owner);
    if (dropped.empty()) return false;
    if (r.kind != EditKind::insertion) return true;
    std::string kept;
    for (size_t at = 0; at < r.text.size();) {
        size_t end = r.text.find('\n', at);
        end = end == std::string::npos ? r.text.size() : end + 1;
        std::string_view line(r.text.data() + at, end - at);
        const char* declared = nullptr;
        for (const char* owner : dropped)
            if (!declared && declares(line, owner)) declared = owner;
        if (!declared) {
            kept += line;
        } else if (unprototype(declared)) {
            // It stays the function's, and is rewritten alike each time the
            // holds are applied.
            kept += without_prototype(line, declared);
            if (std::find(left.begin(), left.end(), declared) == left.end())
                left.push_back(declared);
        }
        at = end;
    }
    if (left.empty()) return true;
    r.text = std::move(kept);
    r.owners = std::move(left);
    return false;
}

// True when r writes the void of a function of held that the run made void
// where its author wrote no type: held back, the function keeps an int
// written out instead, which changes no type and is no error where an
// implicit one is.
bool writes_held_void(const Replacement& r, const std::set<std::string>& held,
                      const VoidReturns* made_void) {
    return made_void && r.length == 0 && r.text == "void " && r.owners.size() == 1 &&
           held.count(r.owners.front()) && made_void->count(r.owners.front());
}

// Drops the edits of file that belong to a function of held, and the
// declarations of a function of held_here from its insertions; true when
// that changed the text. An insertion of several functions' declarations
// loses only theirs; one of a function of held whose int the run does not
// make void, or of unprototyped_here, keeps it without a prototype.
bool drop_held_edits(EditedFile& file, const std::set<std::string>& held,
                     const VoidReturns* made_void, const std::set<std::string>& held_here = {},
                     const std::set<std::string>& unprototyped_here = {}) {
    std::string before = file.new_text();
    file.edits.remove_if([&](Replacement& r) {
        if (writes_held_void(r, held, made_void)) {
            r.text = "int ";
            r.owners.clear();
            r.kind = EditKind::return_type;
            return false;
        }
        return trim_insertion(
            r,
            [&](const char* owner) {
                return held.count(owner) ||
                       (r.kind == EditKind::insertion && held_here.count(owner));
            },
            [&](const char* owner) {
                if (unprototyped_here.count(owner)) return true;
                return held.count(owner) && !(made_void && made_void->count(owner));
            });
    });
    return file.new_text() != before;
}

}  // namespace

int hold_refused(std::vector<CheckedFile*>& edits, std::set<std::string>& held,
                 const VoidReturns* made_void) {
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
        drop_held_edits(*edit->file, held, made_void);
    }
    static const char* const kinds[] = {"declaration", "definition", "declaration", "", ""};
    for (const auto& [r, shown] : first) {
        if (!dropped.count(r.function)) continue;
        loud_warning_at(shown, r.line, "`%s' left as it is: its %s here was not converted\n",
                        r.function, kinds[static_cast<int>(r.kind)]);
    }
    return refused;
}

bool is_held(const Held& held, const Hold& hold) {
    if (hold.function.empty()) return held.whole.count(hold.file) > 0;
    if (!hold.file) return held.functions.count(hold.function) > 0;
    auto here = held.insertions.find(hold.file);
    return here != held.insertions.end() && here->second.count(hold.function);
}

namespace {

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

}  // namespace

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
        if (hold.unprototyped) {
            check.held.unprototyped[hold.file].insert(hold.function);
            note("declaration of `%s' inserted in `%s' without its prototype, which a call "
                 "there does not fit: %s\n",
                 hold.function.c_str(), hold.file->file->shown_name, hold.reason.c_str());
        } else {
            note("declaration of `%s' not inserted in `%s': %s\n", hold.function.c_str(),
                 hold.file->file->shown_name, hold.reason.c_str());
        }
        check.count++;
        return true;
    }
    if (!check.held.functions.insert(hold.function).second) return false;
    note("`%s' left as it is: %s\n", hold.function.c_str(), hold.reason.c_str());
    check.count++;
    return true;
}

void drop_all_held(CheckState& check) {
    auto of = [](const std::map<CheckedFile*, std::set<std::string>>& sets, CheckedFile* file) {
        auto here = sets.find(file);
        return here == sets.end() ? std::set<std::string>() : here->second;
    };
    for (CheckedFile* file : check.files)
        drop_held_edits(*file->file, check.held.functions, check.settings.made_void,
                        of(check.held.insertions, file), of(check.held.unprototyped, file));
}

namespace {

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

// The shown place of line of the file path's new text, by its old line.
std::string place_of(const CheckState& check, const std::string& path, int line) {
    auto found = check.by_path.find(path);
    if (found != check.by_path.end()) line = old_line_of(*found->second->file, line);
    return std::string(shorten_name(path.c_str())) + ":" + std::to_string(line);
}

// Holds back each function of promoted that a source of the run passes to
// a function it calls without a prototype in scope (declared so in the
// source or in a header it includes): the pointer the argument reaches has
// a type the call does not show, and a call through it passes what that
// type says, promoted when it has no list. True when it held one back.
bool hold_passed_to_unprototyped(CheckState& check, const std::set<std::string>& promoted,
                                 const std::vector<CheckUnit>& units) {
    bool held_one = false;
    for (const CheckUnit& unit : units) {
        std::set<std::string> unprototyped;
        for (const UnprototypedUse& use : unit.unprototyped) unprototyped.insert(use.function);
        if (unprototyped.empty()) continue;
        const EditedFile& file = *unit.file->file;
        std::string text = file.new_text();
        int number = 0;
        for_each_line(text, [&](std::string_view line) {
            number++;
            for (const std::string& function : promoted) {
                if (check.held.functions.count(function)) continue;
                for (const std::string& callee : callees_passed(line, function)) {
                    if (!unprototyped.count(callee)) continue;
                    std::string reason = place_of(check, file.path, number) + ": passed to `" +
                                         callee +
                                         "', called without its prototype, so a call through "
                                         "the pointer it reaches passes its parameters promoted";
                    held_one = apply(check, {function, nullptr, reason}) || held_one;
                    break;
                }
            }
        });
    }
    return held_one;
}

// Holds back each function of promoted that a changed file of the run
// chooses by a conditional expression or converts by a cast: the pointer
// it goes to may have no list, and the compiler does not say so. True when
// it held one back.
bool hold_hidden_from_compiler(CheckState& check, const std::set<std::string>& promoted) {
    bool held_one = false;
    for (CheckedFile* checked : check.files) {
        const EditedFile& file = *checked->file;
        std::string text = file.new_text();
        if (text == checked->old_text()) continue;
        int number = 0;
        for_each_line(text, [&](std::string_view line) {
            number++;
            for (const std::string& function : promoted) {
                if (check.held.functions.count(function)) continue;
                const char* how = chosen_by_conditional(line, function)
                                      ? "chosen by a conditional expression"
                                      : converted_by_cast(line, function) ? "converted by a cast"
                                                                          : nullptr;
                if (!how) continue;
                std::string reason = place_of(check, file.path, number) + ": " + how +
                                     ", so the pointer it goes to may pass its parameters "
                                     "promoted";
                held_one = apply(check, {function, nullptr, reason}) || held_one;
            }
        });
    }
    return held_one;
}

}  // namespace

bool hold_unprototyped_calls(CheckState& check, const std::vector<CheckUnit>& units) {
    std::set<std::string> promoted;
    for (CheckedFile* file : check.files)
        for (const auto& w : file->file->conversion_warnings)
            if (!check.held.functions.count(w.function)) promoted.insert(w.function);
    if (promoted.empty()) return false;
    bool held_one = false;
    for (const UnprototypedUse& use : unprototyped_uses(check, units)) {
        if (!promoted.count(use.function) || check.held.functions.count(use.function)) continue;
        std::string reason = place_of(check, use.file, use.line) +
                             (use.called ? ": called without a declaration"
                                         : ": declared without its prototype") +
                             ", so its callers there pass its parameters promoted";
        held_one = apply(check, {use.function, nullptr, reason}) || held_one;
    }
    held_one = hold_passed_to_unprototyped(check, promoted, units) || held_one;
    held_one = hold_hidden_from_compiler(check, promoted) || held_one;
    if (held_one) drop_all_held(check);
    return held_one;
}
