#include "ansify/modern_c/pointer_prototypes.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "ansify/parameter_lists/pointer_lists.h"
#include "check/probe_compile.h"
#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/c_declaration.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/progress.h"
#include "support/record_arena.h"
#include "support/text.h"

namespace {

// The tag of the list no function has, given to the pointer numbered after it.
constexpr std::string_view probe_tag = "ansify_pointer_";

// A function the compiler found stored in a pointer: its parameters, and
// what names it in a message.
struct StoredFunction {
    std::string parameters;  // empty: not known
    std::string label;       // the function's name, or its type
    int line;
    // Another pointer of the probe, whose list this one must have: its
    // number, or -1.
    int pointer = -1;
};

// The text after marker in message up to the quote that closes it, past the
// quote that opens it (ASCII or UTF-8); empty when marker is not there.
std::string_view quoted_after(std::string_view message, std::string_view marker) {
    size_t at = message.find(marker);
    if (at == std::string_view::npos) return {};
    std::string_view rest = message.substr(at + marker.size());
    size_t start = rest.starts_with("'") ? 1 : rest.starts_with("\xE2\x80\x98") ? 3 : 0;
    if (start == 0) return {};
    rest.remove_prefix(start);
    size_t end = start == 1 ? rest.find('\'') : rest.find("\xE2\x80\x99");
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// The line a message of the compiler names in the file reported as path;
// 0 when it names another.
int message_line(std::string_view message, const std::string& path) {
    if (!message.starts_with(path) || message.size() <= path.size() + 1 ||
        message[path.size()] != ':' || !is_digit(message[path.size() + 1]))
        return 0;
    return static_cast<int>(strtol(message.data() + path.size() + 1, nullptr, 10));
}

// Where a message of the compiler stands among the files of a probe: the
// run's number of its file, and its line; line 0 when it names none of them.
struct Place {
    size_t file;
    int line;
};

Place place_of(const PointerRun& run, const std::vector<size_t>& files, std::string_view message) {
    for (size_t f : files)
        if (int line = message_line(message, run.sources[f].file->path)) return {f, line};
    return {files.front(), 0};
}

// The definitions that list their parameters, by function.
using TypedFunctions = std::unordered_map<std::string, const DeclRecord*>;

TypedFunctions typed_functions(Declarations& declarations) {
    TypedFunctions typed;
    visit_entries(declarations.functions, [&](NameEntry* entry) {
        for (const DeclRecord* r = entry->first_decl; r; r = r->next_same_func)
            if (r->is_definition && r->formals) typed[entry->key] = r;
    });
    return typed;
}

// True when the listed text of function's record declares it to return
// returns (blanks aside).
bool returns_type(const DeclRecord* function, const std::string& name, std::string_view returns) {
    std::string_view text(function->text);
    for (std::string_view storage : {"extern ", "static "})
        if (text.starts_with(storage)) text.remove_prefix(storage.size());
    size_t at = text.find(name + " (");
    return at != std::string_view::npos && same_tokens(text.substr(0, at), returns);
}

// The functions of typed that return returns, named on code, not called
// there, other than skip, with their listed parameters stripped of names.
std::vector<StoredFunction> named_functions(const TypedFunctions& typed, std::string_view code,
                                            const std::string& skip, std::string_view returns,
                                            int line) {
    std::vector<StoredFunction> found;
    const char* end = code.data() + code.size();
    for (const char* p = code.data(); p < end; p++) {
        if (!is_ident_char(*p) || is_digit(*p) || (p > code.data() && is_ident_char(p[-1])))
            continue;
        const char* word_end = p;
        while (word_end < end && is_ident_char(*word_end)) word_end++;
        std::string word(p, word_end);
        const char* after = skip_white_space(word_end, end);
        p = word_end - 1;
        if (word == skip || (after < end && *after == '(')) continue;
        auto function = typed.find(word);
        if (function != typed.end() && returns_type(function->second, word, returns))
            found.push_back({without_names(function->second->formals->text), word, line});
    }
    return found;
}

// What the driver says of text, compiled syntax only beside path; empty
// when it cannot be compiled.
std::string probe_messages(const CompileCommand& compile, const char* path, const std::string& text,
                           const std::vector<std::string>& flags = {}) {
    return probe_compile(compile, path, text, flags).errors;
}

// What the probes with a list no function has found of each pointer of
// the run: the functions stored in it, and the lines (by source) that store
// in it or call through it, which need not name it when it is a typedef's.
struct PointerUses {
    std::vector<std::vector<StoredFunction>> stored;
    std::vector<std::set<std::pair<size_t, int>>> lines;
};

// Adds to uses what the probe of run's source numbered s finds: each list
// given a list no function has; what the driver said answers where int is
// implicit in the source.
void add_pointer_uses(const TypedFunctions& typed, const PointerRun& run, size_t s,
                      PointerUses& uses, ImplicitIntAnswers& answers) {
    const ProbedSource& source = run.sources[s];
    const std::vector<PointerList>& lists = run.lists;
    std::vector<size_t> files = probed_files(run, s);
    std::vector<std::string> impossible(lists.size());
    for (size_t i = 0; i < lists.size(); i++)
        impossible[i] = "struct " + std::string(probe_tag) + std::to_string(i) + " *, char";
    CapturedRun probe = probe_compile(*source.compile, source.file->path,
                                      with_lists(run, source, impossible), {implicit_int_flag});
    if (probe.started) answers[source.file->path] = probe.errors;
    const std::string& messages = probe.errors;
    if (messages.empty()) {
        // Nothing is known of what the source and its headers store.
        for (size_t f : files)
            for (size_t i : run.sources[f].lists) uses.stored[i].push_back({"", "", 0});
        return;
    }
    int last_line = 0;
    size_t last_file = s;
    for_each_line(messages, [&](std::string_view message) {
        Place place = place_of(run, files, message);
        bool is_note = message.find(": note: ") != std::string_view::npos;
        if (place.line > 0 && !is_note) {
            last_line = place.line;
            last_file = place.file;
        }
        std::string_view text(run.sources[last_file].file->text);
        size_t tag = message.find(probe_tag);
        if (tag == std::string_view::npos) return;
        size_t index = strtoul(message.data() + tag + probe_tag.size(), nullptr, 10);
        if (index >= lists.size() || last_line == 0) return;
        // The pointer's own list, or the first parameter a call through it
        // is given an argument for.
        std::string list = std::string(probe_tag) + std::to_string(index) + " *, char)";
        if (message.find(list) == std::string_view::npos) {
            if (message.find("expected ") < tag) uses.lines[index].insert({last_file, last_line});
            return;
        }
        std::string_view quoted = quoted_after(message, "from incompatible pointer type ");
        if (quoted.empty()) quoted = quoted_after(message, "but argument is of type ");
        if (quoted.empty()) quoted = quoted_after(message, "returning ");
        const std::string type = single_blank_after_commas(quoted);
        // A function stored there.
        if (type.find("(*)") == std::string_view::npos) return;
        uses.lines[index].insert({last_file, last_line});
        std::vector<StoredFunction>& stored = uses.stored[index];
        size_t other = type.find(probe_tag);
        if (other != std::string_view::npos) {
            size_t number = strtoul(type.data() + other + probe_tag.size(), nullptr, 10);
            if (number < lists.size())
                stored.push_back({"", "`" + lists[number].list.name + "'", last_line,
                                  static_cast<int>(number)});
            return;
        }
        std::string parameters = pointer_parameters(type);
        if (!parameters.empty()) {
            stored.push_back({parameters, "`" + type + "'", last_line});
            return;
        }
        // Only a function of the stored type's return type can be the one
        // stored: a pointer cast beside another function names that one.
        std::vector<StoredFunction> named =
            named_functions(typed, line_of_text(text, last_line), lists[index].list.name,
                            type.substr(0, type.find("(*)")), last_line);
        // A function the line does not name: its parameters stay unknown.
        if (named.empty()) named.push_back({"", "", last_line});
        for (StoredFunction& f : named) {
            if (!f.label.empty()) f.label = "`" + f.label + "'";
            stored.push_back(f);
        }
    });
}

// The list every function stored in a pointer has, a pointer of the probe
// stored there having the list of texts it has, or empty after saying
// (with say) which two disagree.
std::string agreed_list(const SourceText& file, const EmptyPointerList& list,
                        std::vector<StoredFunction> stored, const std::vector<std::string>& texts,
                        bool say) {
    if (stored.empty()) return "";
    for (StoredFunction& f : stored) {
        if (f.pointer >= 0) f.parameters = texts[f.pointer];
        if (f.parameters.empty()) return "";
        if (same_tokens(f.parameters, stored.front().parameters)) continue;
        if (say)
            info_at(file.shown_name, list.line,
                    "`%s' keeps its empty parameter list: %s and %s disagree\n",
                    list.name.c_str(), stored.front().label.c_str(), f.label.c_str());
        return "";
    }
    return stored.front().parameters;
}

// The list of each pointer of run that all stored in it agree on, with
// the pointers of the run stored in others given theirs first.
std::vector<std::string> agreed_lists(const PointerRun& run,
                                      const std::vector<std::vector<StoredFunction>>& stored) {
    const std::vector<PointerList>& lists = run.lists;
    auto agreed = [&](size_t i, const std::vector<std::string>& texts, bool say) {
        return agreed_list(*run.sources[lists[i].source].file, lists[i].list, stored[i], texts,
                           say);
    };
    std::vector<std::string> texts(lists.size());
    for (size_t round = 0; round <= lists.size(); round++) {
        std::vector<std::string> next(lists.size());
        for (size_t i = 0; i < lists.size(); i++) next[i] = agreed(i, texts, false);
        if (next == texts) break;
        texts = std::move(next);
    }
    std::vector<std::string> said(lists.size());
    for (size_t i = 0; i < lists.size(); i++) said[i] = agreed(i, texts, true);
    return said;
}

// The messages of a compile that say a call or a store does not fit; an
// implicit declaration that does not fit a built-in function's is about
// that function, never about a pointer's list.
bool says_mismatch(std::string_view message) {
    if (message.find("implicit declaration") != std::string_view::npos) return false;
    static const std::string_view kinds[] = {"incompatible", "too many arguments", "due to prototype",
                                             "too few arguments", "makes pointer from integer",
                                             "makes integer from pointer"};
    for (std::string_view kind : kinds)
        if (message.find(kind) != std::string_view::npos) return true;
    return false;
}

// The messages of a syntax-only compile of file with the lists' texts in
// place that say a call or a store does not fit: an argument the new list
// would convert changes what the call passes.
std::vector<std::string_view> mismatches(const std::string& messages, const PointerRun& run,
                                         const std::vector<size_t>& files) {
    std::vector<std::string_view> found;
    for_each_line(messages, [&](std::string_view message) {
        if (place_of(run, files, message).line > 0 &&
            message.find(": note: ") == std::string_view::npos && says_mismatch(message))
            found.push_back(message);
    });
    return found;
}

// texts, with each parameter whose type the default promotions change
// given the promoted type ("float, char *" gives "double, char *").
std::vector<std::string> promoted_texts(std::vector<std::string> texts) {
    for (std::string& text : texts) {
        std::string promoted;
        for_each_element(text.data(), text.data() + text.size(), Braces::plain,
                         [&](const char* from, const char* to) {
                             const char* type = promoted_type(std::string_view(from, to - from));
                             if (!promoted.empty()) promoted += ", ";
                             promoted += type ? std::string(type) : std::string(from, to);
                         });
        text = std::move(promoted);
    }
    return texts;
}

// True when a message says that a call converts an argument through a
// prototype otherwise than the default promotions would.
bool says_converted_call(std::string_view message) {
    return message.find("due to prototype") != std::string_view::npos;
}

// True when the probed list numbered i has to do with line of the file s: the
// line names its pointer or the function whose definition holds it, or
// stores in or calls through it (a typedef's pointers have other names).
bool concerns(const PointerRun& run, const PointerUses& uses, size_t i, size_t s, int line) {
    const EmptyPointerList& list = run.lists[i].list;
    std::string_view code = line_of_text(run.sources[s].file->text, line);
    auto names = [&](std::string_view name) {
        return find_identifier(code.data(), code.data() + code.size(), name) != nullptr;
    };
    return names(list.name) || (list.definition && names(list.definition->func->key)) ||
           (list.in_typedef && uses.lines[i].count({s, line}));
}

// Clears texts[i], saying that the line of a source does not compile with it.
void keep_empty(const PointerRun& run, size_t i, int line, std::vector<std::string>& texts) {
    const PointerList& probed = run.lists[i];
    info_at(run.sources[probed.source].file->shown_name, probed.list.line,
            "`%s' keeps its empty parameter list: line %d does not compile with (%s)\n",
            probed.list.name.c_str(), line, texts[i].c_str());
    texts[i].clear();
}

// Drops from texts those of the lists that the probe of run's source
// numbered s writes that a line concerns where, with the lists in place,
// the compiler finds a call or a store that does not fit. A misfit on a
// line no list concerns, which the source without the lists does not have,
// drops every typedef's: calls through variables of its type name none.
void drop_mismatched(const PointerRun& run, size_t s, const PointerUses& uses,
                     std::vector<std::string>& texts) {
    const ProbedSource& source = run.sources[s];
    const char* path = source.file->path;
    std::vector<size_t> files = probed_files(run, s);
    std::vector<size_t> written = written_lists(run, s);
    bool any = false;
    for (size_t i : written) any = any || !texts[i].empty();
    if (!any) return;
    const std::vector<std::string> flags = {"-Wtraditional-conversion"};
    std::string messages =
        probe_messages(*source.compile, path, with_lists(run, source, texts), flags);
    // A list that names a type the promotions change (float) makes calls
    // through it convert their arguments to it, which the function stored
    // there did itself when it was old-style: a call is a misfit only when
    // it does not pass the promoted type (double).
    std::vector<std::string> promoted = promoted_texts(texts);
    std::set<std::pair<size_t, int>> promoted_misfits;
    bool narrowed = promoted != texts;
    std::string promoted_messages =
        narrowed ? probe_messages(*source.compile, path, with_lists(run, source, promoted), flags)
                 : "";
    for (std::string_view message : mismatches(promoted_messages, run, files)) {
        Place place = place_of(run, files, message);
        if (says_converted_call(message)) promoted_misfits.insert({place.file, place.line});
    }
    std::vector<std::string_view> unplaced;
    for (std::string_view message : mismatches(messages, run, files)) {
        Place place = place_of(run, files, message);
        if (narrowed && says_converted_call(message) &&
            !promoted_misfits.count({place.file, place.line}))
            continue;
        bool placed = false;
        for (size_t i : written) {
            if (texts[i].empty() || !concerns(run, uses, i, place.file, place.line)) continue;
            keep_empty(run, i, place.line, texts);
            placed = true;
        }
        if (!placed) unplaced.push_back(message);
    }
    bool typedefs = false;
    for (size_t i : written)
        typedefs = typedefs || (run.lists[i].list.in_typedef && !texts[i].empty());
    if (unplaced.empty() || !typedefs) return;
    std::string before = probe_messages(
        *source.compile, path, with_lists(run, source, std::vector<std::string>(texts.size())),
        flags);
    std::vector<std::string_view> old = mismatches(before, run, files);
    for (std::string_view message : unplaced) {
        if (std::find(old.begin(), old.end(), message) != old.end()) continue;
        for (size_t i : written)
            if (run.lists[i].list.in_typedef && !texts[i].empty())
                keep_empty(run, i, place_of(run, files, message).line, texts);
        return;
    }
}

// Clears the text of each list of run where a pointer of another list is
// stored in it, or it in another, and the two texts differ: under C23 an
// empty list means no parameters, so one pointer given a list while the
// other keeps its empty one no longer holds the other's value.
void keep_stored_pointers_alike(const PointerRun& run,
                                const std::vector<std::vector<StoredFunction>>& stored,
                                std::vector<std::string>& texts) {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < run.lists.size(); i++)
            for (const StoredFunction& f : stored[i]) {
                size_t other = static_cast<size_t>(f.pointer);
                if (f.pointer < 0 || same_tokens(texts[i], texts[other])) continue;
                size_t kept = texts[i].empty() ? other : i;
                size_t keeper = kept == i ? other : i;
                const PointerList& list = run.lists[kept];
                info_at(run.sources[list.source].file->shown_name, list.list.line,
                        "`%s' keeps its empty parameter list: `%s', stored in or from it, keeps "
                        "its own\n",
                        list.list.name.c_str(), run.lists[keeper].list.name.c_str());
                texts[kept].clear();
                changed = true;
            }
    }
}

}  // namespace

std::string pointer_parameters(std::string_view type) {
    size_t pointer = type.find("(*)");
    if (pointer == std::string_view::npos || !type.ends_with(")")) return "";
    std::string_view rest = type.substr(pointer + 3);
    size_t open = rest.find('(');
    if (open == std::string_view::npos) return "";
    const char* close = match_close_paren(rest.data() + open, rest.data() + rest.size());
    if (!close || close != rest.data() + rest.size() - 1) return "";
    return std::string(rest.substr(open + 1, close - rest.data() - open - 1));
}

std::string without_names(std::string_view list) {
    std::string out;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view parameter = list.substr(0, comma);
        if (parameter.find_first_of("()[]") != std::string_view::npos) return "";
        while (!parameter.empty() && is_white_space(parameter.back())) parameter.remove_suffix(1);
        while (!parameter.empty() && is_white_space(parameter.front())) parameter.remove_prefix(1);
        // How a parameter is stored is no part of the function's type.
        if (parameter.starts_with("register ")) parameter.remove_prefix(9);
        size_t name = parameter.size();
        while (name > 0 && is_ident_char(parameter[name - 1])) name--;
        std::string_view type = parameter.substr(0, name);
        while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
        // "void", "...", or a parameter without a name already.
        if (type.find_first_not_of(" *") == std::string_view::npos) type = parameter;
        if (!out.empty()) out += ", ";
        out += type;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

std::vector<WrittenList> find_pointer_prototypes(Declarations& declarations,
                                                 const Options& options,
                                                 const CompileCommand& compile,
                                                 const OwnCommands& own_commands,
                                                 DeferredEdits& edits,
                                                 ImplicitIntAnswers& answers) {
    std::vector<WrittenList> filled;
    PointerRun run;
    read_sources(declarations, options, compile, own_commands, run);
    if (run.lists.empty()) return filled;
    TypedFunctions typed = typed_functions(declarations);
    PointerUses uses{std::vector<std::vector<StoredFunction>>(run.lists.size()),
                     std::vector<std::set<std::pair<size_t, int>>>(run.lists.size())};
    for (size_t s = 0; s < run.sources.size(); s++) {
        if (!run.sources[s].compile || written_lists(run, s).empty()) continue;
        show_progress("probing", run.sources[s].file->shown_name);
        add_pointer_uses(typed, run, s, uses, answers);
    }
    std::vector<std::string> texts = agreed_lists(run, uses.stored);
    // Headers are compiled in the sources that include them.
    for (size_t s = 0; s < run.sources.size(); s++) {
        if (!run.sources[s].compile) continue;
        show_progress("probing", run.sources[s].file->shown_name);
        drop_mismatched(run, s, uses, texts);
    }
    clear_progress();
    keep_stored_pointers_alike(run, uses.stored, texts);
    for (size_t i = 0; i < run.lists.size(); i++) {
        const EmptyPointerList& list = run.lists[i].list;
        if (texts[i].empty()) continue;
        if (list.definition) {
            fill_listed_list(list.definition, list, texts[i]);
            filled.push_back(
                {list.returned == 0 ? list.name : std::string(list.definition->func->key), texts[i]});
        } else
            edits[run.sources[run.lists[i].source].file->path].edits.push_back(
                {list.line, list.open + 1, list.close - list.open - 1, texts[i],
                 arena_copy(list.name.c_str(), list.name.size())});
    }
    return filled;
}
