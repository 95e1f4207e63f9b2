#include "ansify/pointer_prototypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "ansify/declaration_conversion.h"
#include "ansify/definition_conversion.h"
#include "ansify/definition_header.h"
#include "ansify/listed_text.h"
#include "ansify/void_probe.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/temporary_source.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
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

// An old-style definition of a source, whose conversion moves its
// parameter declarations into its header.
struct OldDefinition {
    DeclRecord* record;
    size_t names_open, names_close;  // its identifier list
    size_t close, body_open;         // the declarations stand between them
    HeaderLists header;
    // The list its conversion writes from the source; empty when it writes
    // the listing's or refuses.
    std::string list;
};

// A declaration without a prototype of a function with an old-style
// definition: the probes write it in prototype form when some of the
// definition's pointers are probed, so that the calls that see it pass what
// they store.
struct OldDeclaration {
    const DeclRecord* definition;
    std::vector<std::pair<size_t, size_t>> lists;  // its lists' '(' and ')', leftmost first
};

// A pointer's empty list among those of all the run's sources.
struct PointerList {
    EmptyPointerList list;
    size_t source;  // the source whose text holds it
};

// A source of the run as the probes write it.
struct ProbedSource {
    std::unique_ptr<EditedFile> file;
    const CompileCommand* compile;
    std::vector<size_t> lists;  // the run's lists its text holds
    std::vector<OldDefinition> definitions;
    // Per definition: written in prototype form, since its parameter
    // declarations hold a list.
    std::vector<bool> prototyped;
    std::vector<OldDeclaration> declarations;
};

// The sources of the run and every list they hold.
struct PointerRun {
    std::vector<ProbedSource> sources;
    std::vector<PointerList> lists;
};

// Adds to source the old-style definitions of its file that can be walked,
// and its declarations of functions with old-style definitions.
void read_old_style(ProbedSource& source) {
    EditedFile& file = *source.file;
    DeclaredNameIndex index;
    for (DeclRecord* r = file.records->decls; r; r = r->next_in_file) {
        bool definition = r->is_definition && !r->is_prototyped;
        bool declaration = !r->is_definition && !r->is_implicit && !r->is_prototyped &&
                           r->definition && !r->definition->is_prototyped;
        if (!definition && !declaration) continue;
        recovery_point(file, [&] {
            const char* line_start = file.advance_to_line(r->line);
            if (declaration) {
                const char* open = find_declared_open(file, index, line_start, r->func->key);
                if (!open) return;
                OldDeclaration d{r->definition, {}};
                for (const ParamList& list : lists_forward(open, file.clean_end))
                    d.lists.push_back({file.offset_of(list.open), file.offset_of(list.close)});
                source.declarations.push_back(std::move(d));
                return;
            }
            const char* close = find_header_close(file, line_start);
            HeaderLists header = locate_header_lists(file, close, r->formals_count);
            const ParamList& names = header.lists.front();
            OldDefinition d{r,         file.offset_of(names.open), file.offset_of(names.close),
                            file.offset_of(close), file.offset_of(find_body_open(file, close)),
                            header,    ""};
            own_parameter_text(file, r, line_start, &d.list);
            source.definitions.push_back(std::move(d));
        });
    }
}

// list, a parameter list of definition, with the empty list of each of its
// parameters' pointers that run probes given texts[i] of that pointer.
std::string with_parameter_lists(const PointerRun& run, const DeclRecord* definition,
                                 std::string list, const std::vector<std::string>& texts) {
    std::vector<EmptyPointerList> own = empty_pointer_lists(list.data(), list.data() + list.size());
    for (auto at = own.rbegin(); at != own.rend(); ++at)
        for (size_t i = 0; i < run.lists.size(); i++) {
            const EmptyPointerList& probed = run.lists[i].list;
            if (probed.definition == definition && probed.returned == 0 && probed.name == at->name)
                list.replace(at->open + 1, at->close - at->open - 1, texts[i]);
        }
    return list;
}

// True when run probes a list of definition: the returned one numbered
// returned, or (0) one of its parameters'.
bool probes(const PointerRun& run, const DeclRecord* definition, int returned) {
    for (const PointerList& probed : run.lists)
        if (probed.list.definition == definition && probed.list.returned == returned) return true;
    return false;
}

// The text of source's file with each list of run that it holds given
// texts[i] (none when it is empty), its lines reported under the file's
// name.
std::string with_lists(const PointerRun& run, const ProbedSource& source,
                       const std::vector<std::string>& texts) {
    const EditedFile& file = *source.file;
    std::map<size_t, std::pair<size_t, std::string>> edits;  // by offset: length, text
    auto edit_list = [&](size_t open, size_t close, std::string text) {
        edits[open + 1] = {close - open - 1, std::move(text)};
    };
    for (size_t i : source.lists)
        if (!texts[i].empty()) edit_list(run.lists[i].list.open, run.lists[i].list.close, texts[i]);
    for (size_t d = 0; d < source.definitions.size(); d++) {
        if (!source.prototyped[d]) continue;
        const OldDefinition& definition = source.definitions[d];
        // The lines stay where they were.
        std::string lines;
        for (size_t at = definition.names_open; at < definition.body_open; at++)
            if (file.text[at] == '\n' && (at < definition.names_close || at > definition.close))
                lines += '\n';
        std::erase_if(edits, [&](const auto& edit) {
            return edit.first > definition.close && edit.first < definition.body_open;
        });
        edit_list(definition.names_open, definition.names_close,
                  with_parameter_lists(run, definition.record, definition.list, texts));
        edits[definition.close + 1] = {definition.body_open - definition.close - 1, lines};
    }
    for (const OldDeclaration& declaration : source.declarations) {
        const DeclRecord* definition = declaration.definition;
        const FormalsList* formals = definition->formals;
        for (size_t k = 0; k < declaration.lists.size() && formals; k++, formals = formals->next) {
            auto [open, close] = declaration.lists[k];
            if (!probes(run, definition, static_cast<int>(k))) continue;
            std::string text = k == 0 ? with_parameter_lists(run, definition,
                                                             writable_list_text(formals->text), texts)
                                      : "";
            for (size_t i = 0; i < run.lists.size() && k > 0; i++)
                if (run.lists[i].list.definition == definition &&
                    run.lists[i].list.returned == static_cast<int>(k))
                    text = texts[i];
            edit_list(open, close, text);
        }
    }
    std::string text = line_directive(1, file.path);
    size_t copied = 0;
    for (const auto& [offset, edit] : edits) {
        text.append(file.text, copied, offset - copied);
        text += edit.second;
        copied = offset + edit.first;
    }
    text.append(file.text, copied, file.offset_of(file.clean_end) - copied);
    return text;
}

// What the driver says of text, compiled syntax only beside path; empty
// (after an error) when the copy cannot be made.
std::string probe_messages(const CompileCommand& compile, const char* path, const std::string& text,
                           const std::vector<std::string>& flags = {}) {
    std::string source = write_temporary_source(path, text, "probe");
    if (source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        return "";
    }
    CapturedRun run = run_syntax_check(compile, flags, source.c_str());
    remove_temporary(source);
    return run.errors;
}

// What the probes with a list no function has found of each pointer of
// the run: the functions stored in it, and the lines (by source) that store
// in it or call through it, which need not name it when it is a typedef's.
struct PointerUses {
    std::vector<std::vector<StoredFunction>> stored;
    std::vector<std::set<std::pair<size_t, int>>> lines;
};

// Adds to uses what the probe of run's source numbered s finds: each list
// given a list no function has.
void add_pointer_uses(const TypedFunctions& typed, const PointerRun& run, size_t s,
                      PointerUses& uses) {
    const ProbedSource& source = run.sources[s];
    const EditedFile& file = *source.file;
    const std::vector<PointerList>& lists = run.lists;
    std::vector<std::string> impossible(lists.size());
    for (size_t i = 0; i < lists.size(); i++)
        impossible[i] = "struct " + std::string(probe_tag) + std::to_string(i) + " *, char";
    std::string messages =
        probe_messages(*source.compile, file.path, with_lists(run, source, impossible));
    if (messages.empty()) {
        // Nothing is known of what the source stores.
        for (size_t i : source.lists) uses.stored[i].push_back({"", "", 0});
        return;
    }
    int last_line = 0;
    const std::string path = file.path;
    std::string_view text(file.text);
    for_each_line(messages, [&](std::string_view message) {
        int line = message_line(message, path);
        bool is_note = message.find(": note: ") != std::string_view::npos;
        if (line > 0 && !is_note) last_line = line;
        size_t tag = message.find(probe_tag);
        if (tag == std::string_view::npos) return;
        size_t index = strtoul(message.data() + tag + probe_tag.size(), nullptr, 10);
        if (index >= lists.size() || last_line == 0) return;
        // The pointer's own list, or the first parameter a call through it
        // is given an argument for.
        std::string list = std::string(probe_tag) + std::to_string(index) + " *, char)";
        if (message.find(list) == std::string_view::npos) {
            if (message.find("expected ") < tag) uses.lines[index].insert({s, last_line});
            return;
        }
        std::string_view type = quoted_after(message, "from incompatible pointer type ");
        if (type.empty()) type = quoted_after(message, "but argument is of type ");
        if (type.empty()) type = quoted_after(message, "returning ");
        // A function stored there.
        if (type.find("(*)") == std::string_view::npos) return;
        uses.lines[index].insert({s, last_line});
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
            stored.push_back({parameters, "`" + std::string(type) + "'", last_line});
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
std::string agreed_list(const EditedFile& file, const EmptyPointerList& list,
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

// The messages of a compile that say a call or a store does not fit.
bool says_mismatch(std::string_view message) {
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
std::vector<std::string_view> mismatches(const std::string& messages, const std::string& path) {
    std::vector<std::string_view> found;
    for_each_line(messages, [&](std::string_view message) {
        if (message_line(message, path) > 0 &&
            message.find(": note: ") == std::string_view::npos && says_mismatch(message))
            found.push_back(message);
    });
    return found;
}

// The lists of run that the probe of its source numbered s writes: those
// its text holds, and those of the definitions whose declarations it holds.
std::vector<size_t> written_lists(const PointerRun& run, size_t s) {
    const ProbedSource& source = run.sources[s];
    std::vector<size_t> written = source.lists;
    for (const OldDeclaration& declaration : source.declarations)
        for (size_t i = 0; i < run.lists.size(); i++)
            if (run.lists[i].list.definition == declaration.definition &&
                std::find(written.begin(), written.end(), i) == written.end())
                written.push_back(i);
    return written;
}

// True when the probed list numbered i has to do with line of source s: the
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
    const EditedFile& file = *source.file;
    std::vector<size_t> written = written_lists(run, s);
    bool any = false;
    for (size_t i : written) any = any || !texts[i].empty();
    if (!any) return;
    const std::vector<std::string> flags = {"-Wtraditional-conversion"};
    const std::string path = file.path;
    std::string messages =
        probe_messages(*source.compile, file.path, with_lists(run, source, texts), flags);
    std::vector<std::string_view> unplaced;
    for (std::string_view message : mismatches(messages, path)) {
        int line = message_line(message, path);
        bool placed = false;
        for (size_t i : written) {
            if (texts[i].empty() || !concerns(run, uses, i, s, line)) continue;
            keep_empty(run, i, line, texts);
            placed = true;
        }
        if (!placed) unplaced.push_back(message);
    }
    bool typedefs = false;
    for (size_t i : written)
        typedefs = typedefs || (run.lists[i].list.in_typedef && !texts[i].empty());
    if (unplaced.empty() || !typedefs) return;
    std::string before =
        probe_messages(*source.compile, file.path,
                       with_lists(run, source, std::vector<std::string>(texts.size())), flags);
    std::vector<std::string_view> old = mismatches(before, path);
    for (std::string_view message : unplaced) {
        if (std::find(old.begin(), old.end(), message) != old.end()) continue;
        for (size_t i : written)
            if (run.lists[i].list.in_typedef && !texts[i].empty())
                keep_empty(run, i, message_line(message, path), texts);
        return;
    }
}

// The list that follows the declarator "(*name)" in text, a listed
// declaration or parameter; none when it is not there.
ParamList pointer_list_in(std::string_view text, std::string_view name) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* at = find_identifier(begin, end, name); at;
         at = find_identifier(at + name.size(), end, name)) {
        const char* star = at;
        while (star > begin && is_white_space(star[-1])) star--;
        if (star - begin < 2 || star[-1] != '*') continue;
        const char* group = star - 1;
        while (group > begin && is_white_space(group[-1])) group--;
        if (group == begin || group[-1] != '(') continue;
        const char* close = skip_white_space(at + name.size(), end);
        if (close == end || *close != ')') continue;
        const char* open = skip_white_space(close + 1, end);
        if (open == end || *open != '(') continue;
        if (const char* list_close = match_close_paren(open, end)) return {open, list_close};
    }
    return {nullptr, nullptr};
}

// text with the list of a definition's listing that the unknown mark fills
// at list (between its parentheses) made parameters, in the arena.
char* filled(std::string_view text, ParamList list, const std::string& parameters) {
    std::string out(text.substr(0, list.open + 1 - text.data()));
    out += parameters;
    out.append(list.close, text.data() + text.size());
    return arena_copy(out.c_str(), out.size());
}

// True when list, in a listed text, holds the unknown mark alone.
bool is_unknown(ParamList list) {
    return list.open &&
           std::string_view(list.open + 1, list.close - list.open - 1) == unknown_list_marker;
}

// Makes the listing of definition give parameters for the pointer of list,
// one of its parameters or what it returns: its conversion, and that of its
// declarations, write the listed lists.
void fill_listed_list(DeclRecord* definition, const EmptyPointerList& list,
                      const std::string& parameters) {
    std::string_view text(definition->text);
    if (list.returned == 0) {
        ParamList in_text = pointer_list_in(text, list.name);
        ParamList in_formals = pointer_list_in(definition->formals->text, list.name);
        if (!is_unknown(in_text) || !is_unknown(in_formals)) return;
        definition->text = filled(text, in_text, parameters);
        definition->formals->text = filled(definition->formals->text, in_formals, parameters);
        return;
    }
    const char* name = find_identifier(text.data(), text.data() + text.size(), list.name);
    const char* open = name ? skip_white_space(name + list.name.size(), text.data() + text.size())
                            : nullptr;
    if (!open || *open != '(') return;
    std::vector<ParamList> lists = lists_forward(open, text.data() + text.size());
    FormalsList* formals = definition->formals;
    for (int k = 0; k < list.returned && formals; k++) formals = formals->next;
    if (static_cast<int>(lists.size()) <= list.returned || !formals ||
        !is_unknown(lists[list.returned]))
        return;
    definition->text = filled(text, lists[list.returned], parameters);
    formals->text = arena_copy(parameters.c_str(), parameters.size());
}

// The returned pointers' lists of the old-style definitions, that their
// conversion writes from the listing: those the author left empty.
std::vector<EmptyPointerList> returned_lists(EditedFile& file,
                                             const std::vector<OldDefinition>& definitions) {
    std::vector<EmptyPointerList> lists;
    for (const OldDefinition& d : definitions) {
        const FormalsList* formals = d.record->formals;
        for (size_t k = 0; k < d.header.lists.size() && formals; k++, formals = formals->next) {
            const ParamList& list = d.header.lists[k];
            if (k == 0 || std::string_view(formals->text) != unknown_list_marker ||
                skip_white_space(list.open + 1, list.close) != list.close)
                continue;
            lists.push_back({d.record->func->key, file.offset_of(list.open),
                             file.offset_of(list.close), file.line_number_at(list.open), false,
                             d.record, static_cast<int>(k)});
        }
    }
    return lists;
}

// The lists of file's pointers: those its text declares (given to the
// definition whose parameter declarations hold them) and those its
// definitions return.
std::vector<EmptyPointerList> source_lists(EditedFile& file,
                                           const std::vector<OldDefinition>& definitions) {
    std::vector<EmptyPointerList> lists = empty_pointer_lists(file.clean_begin, file.clean_end);
    for (EmptyPointerList& list : lists)
        for (const OldDefinition& d : definitions)
            if (list.open > d.close && list.open < d.body_open) list.definition = d.record;
    std::vector<EmptyPointerList> returned = returned_lists(file, definitions);
    lists.insert(lists.end(), returned.begin(), returned.end());
    // A comment between the parentheses is the author's: the list stays.
    std::erase_if(lists, [&](const EmptyPointerList& list) {
        for (size_t i = list.open + 1; i < list.close; i++)
            if (!is_white_space(file.text[i])) return true;
        return false;
    });
    return lists;
}

// Adds to run each source of options that it may edit, with its lists.
void read_sources(Declarations& declarations, const Options& options,
                  const CompileCommand& compile, const OwnCommands& own_commands,
                  PointerRun& run) {
    std::unordered_map<std::string, SourceFile*> files;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (entry->file) files[entry->key] = entry->file;
    });
    bool was_quiet = is_quiet();
    for (const char* path : options.input_files) {
        auto found = files.find(path);
        std::string text;
        if (found == files.end() || !may_be_edited(options.directories, options.excludes, path) ||
            read_whole_file(path, &text) != 0)
            continue;
        ProbedSource source{std::make_unique<EditedFile>(path, found->second, std::move(text)),
                            &command_for(path, compile, &own_commands), {}, {}, {}, {}};
        // The walks over the headers give up silently.
        set_quiet(true);
        read_old_style(source);
        set_quiet(was_quiet);
        for (EmptyPointerList& list : source_lists(*source.file, source.definitions)) {
            source.lists.push_back(run.lists.size());
            run.lists.push_back({std::move(list), run.sources.size()});
        }
        run.sources.push_back(std::move(source));
    }
    for (ProbedSource& source : run.sources) {
        for (const OldDefinition& d : source.definitions)
            source.prototyped.push_back(probes(run, d.record, 0) && !d.list.empty());
        std::erase_if(source.declarations, [&](const OldDeclaration& declaration) {
            for (size_t k = 0; k < declaration.lists.size(); k++)
                if (probes(run, declaration.definition, static_cast<int>(k))) return false;
            return true;
        });
    }
}

// True when the declaration around p, in the clean copy from begin, is a
// typedef.
bool in_typedef(const char* begin, const char* p) {
    const char* start = p;
    while (start > begin && start[-1] != ';' && start[-1] != '{' && start[-1] != '}') start--;
    return find_identifier(start, p, "typedef") != nullptr;
}

}  // namespace

std::vector<EmptyPointerList> empty_pointer_lists(const char* begin, const char* end) {
    std::vector<EmptyPointerList> lists;
    int line = 1;
    const char* counted = begin;
    for (const char* p = begin; p < end; p++) {
        if (*p != '(') continue;
        const char* star = skip_white_space(p + 1, end);
        if (star == end || *star != '*') continue;
        const char* name = skip_white_space(star + 1, end);
        const char* name_end = name;
        while (name_end < end && is_ident_char(*name_end)) name_end++;
        if (name_end == name || is_digit(*name)) continue;
        const char* close = skip_white_space(name_end, end);
        if (close == end || *close != ')') continue;
        const char* open = skip_white_space(close + 1, end);
        if (open == end || *open != '(') continue;
        const char* list_close = skip_white_space(open + 1, end);
        if (list_close == end || *list_close != ')') continue;
        size_t offset = open - begin;
        for (; counted < p; counted++)
            if (*counted == '\n') line++;
        lists.push_back({std::string(name, name_end), offset, static_cast<size_t>(list_close - begin),
                         line, in_typedef(begin, p)});
    }
    return lists;
}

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

void find_pointer_prototypes(Declarations& declarations, const Options& options,
                             const CompileCommand& compile, const OwnCommands& own_commands,
                             DeferredEdits& edits) {
    PointerRun run;
    read_sources(declarations, options, compile, own_commands, run);
    if (run.lists.empty()) return;
    TypedFunctions typed = typed_functions(declarations);
    PointerUses uses{std::vector<std::vector<StoredFunction>>(run.lists.size()),
                     std::vector<std::set<std::pair<size_t, int>>>(run.lists.size())};
    for (size_t s = 0; s < run.sources.size(); s++)
        if (!written_lists(run, s).empty()) add_pointer_uses(typed, run, s, uses);
    std::vector<std::string> texts = agreed_lists(run, uses.stored);
    for (size_t s = 0; s < run.sources.size(); s++) drop_mismatched(run, s, uses, texts);
    for (size_t i = 0; i < run.lists.size(); i++) {
        const EmptyPointerList& list = run.lists[i].list;
        if (texts[i].empty()) continue;
        if (list.definition)
            fill_listed_list(list.definition, list, texts[i]);
        else
            edits[run.sources[run.lists[i].source].file->path].edits.push_back(
                {list.line, list.open + 1, list.close - list.open - 1, texts[i]});
    }
}

std::string listed_pointer_list(std::string_view listed, std::string_view name) {
    ParamList list = pointer_list_in(listed, name);
    if (!list.open || is_unknown(list)) return "";
    return std::string(list.open + 1, list.close);
}
