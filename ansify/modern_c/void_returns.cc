#include "ansify/modern_c/void_returns.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "ansify/modern_c/declared_type.h"
#include "ansify/modern_c/void_probe.h"
#include "ansify/parameter_lists/declaration_conversion.h"
#include "ansify/parameter_lists/definition_conversion.h"
#include "ansify/parameter_lists/definition_header.h"
#include "check/check_compile.h"
#include "check/declared_types.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/record_arena.h"
#include "support/text.h"

namespace {

// A function that may become void.
struct Candidate {
    DeclRecord* definition;
    std::set<std::string> companions;  // declared in one statement with it
    bool defined = false;              // its definition can be made void
    bool kept = false;                 // it stays int
};

using Candidates = std::map<std::string, Candidate>;

// An edit of a probed text: what replaces length bytes at an offset, and
// the functions it makes void.
struct ProbeEdit {
    size_t length;
    std::string text;
    std::set<std::string> functions;
};

// A file of the run as the probe sees it.
struct ScannedFile {
    std::unique_ptr<EditedFile> file;  // null when it could not be read
    bool editable = false;
    std::map<size_t, ProbeEdit> edits;  // by offset
    std::set<std::string> called;       // candidates it calls undeclared
    std::set<std::string> declared;     // candidates it declares or defines
    std::set<std::string> names;        // candidates it declares, defines or calls
};

// The prefix of a listed text of a function returning int: "extern int f (".
bool lists_int(const DeclRecord* record) {
    std::string_view text(record->text);
    std::string name = record->func->key;
    return text.starts_with("extern int " + name + " (") ||
           text.starts_with("static int " + name + " (");
}

// The old-style definition of each function defined once in the run's
// sources, listed as returning int, that main is not.
Candidates candidates_of(Declarations& declarations) {
    Candidates candidates;
    visit_entries(declarations.functions, [&](NameEntry* entry) {
        if (std::string_view(entry->key) == "main") return;
        DeclRecord* definition = nullptr;
        int count = 0;
        for (DeclRecord* r = entry->first_decl; r; r = r->next_same_func) {
            if (!r->is_definition || is_syscalls_file(r->file)) continue;
            count++;
            definition = r;
        }
        if (count == 1 && !definition->is_prototyped && lists_int(definition))
            candidates[entry->key].definition = definition;
    });
    return candidates;
}

// The '}' that closes the body that opens at body_open. The braces of a
// conditional's #else and #elif branches are not counted: branches that
// each open a brace ("#ifdef A / if (a) { / #else / if (b) { / #endif")
// close it once, after the conditional, and the first branch stands for
// them all.
const char* body_close(EditedFile& file, const char* body_open) {
    int depth = 0;
    std::vector<bool> in_other_branch;  // per conditional opened in the body
    const char* p = body_open;
    while (p < file.clean_end) {
        const char* line_end = std::find(p, file.clean_end, '\n');
        size_t at = file.offset_of(p);
        Directive directive =
            directive_of(std::string_view(file.text).substr(at, file.offset_of(line_end) - at));
        if (directive.name.starts_with("if")) in_other_branch.push_back(false);
        if ((directive.name == "else" || directive.name == "elif") && !in_other_branch.empty())
            in_other_branch.back() = true;
        if (directive.name == "endif" && !in_other_branch.empty()) in_other_branch.pop_back();
        bool counted = std::find(in_other_branch.begin(), in_other_branch.end(), true) ==
                       in_other_branch.end();
        for (; p < line_end && counted; p++) {
            if (*p == '{') depth++;
            if (*p == '}' && --depth == 0) return p;
        }
        p = line_end + 1;
    }
    file.give_up_confused(body_open);
}

// True when the body that opens at body_open returns a value anywhere.
bool returns_value(EditedFile& file, const char* body_open) {
    const char* close = body_close(file, body_open);
    for (const char* p = body_open;;) {
        const char* at = find_identifier(p, close, "return");
        if (!at) return false;
        p = at + strlen("return");
        if (*skip_white_space(p, close) != ';') return true;
    }
}

// Adds to scanned the edit that makes the definition of record void, when
// it is written without a return type and returns no value.
bool scan_definition(ScannedFile& scanned, const DeclRecord* record, const char* line_start) {
    EditedFile& file = *scanned.file;
    const char* close = find_header_close(file, line_start);
    HeaderLists header = locate_header_lists(file, close, record->formals_count);
    if (header.name != record->func->key || !lacks_return_type(file, header)) return false;
    if (returns_value(file, find_body_open(file, close))) return false;
    // A definition whose conversion would be refused holds the function
    // back: its declarations must keep their int then.
    if (!definition_converts(file, record, line_start)) return false;
    scanned.edits[file.offset_of(header.name.data())] = {0, "void ", {record->func->key}};
    return true;
}

// Adds to scanned the edit that makes the declaration of record void, and
// to its candidate the functions declared with it; false when that cannot
// be done by its own edit.
bool scan_declaration(ScannedFile& scanned, DeclaredNameIndex& index, const DeclRecord* record,
                      const char* line_start, Candidate& candidate) {
    EditedFile& file = *scanned.file;
    std::string_view name = record->func->key;
    const char* open = find_declared_open(file, index, line_start, name);
    if (!open) return false;
    const char* name_end = open;
    while (is_white_space(name_end[-1])) name_end--;
    DeclaredType type = read_declared_type(file.clean_begin, file.clean_end,
                                           name_end - name.size(), file.typeless_macros);
    std::vector<std::string_view> functions = declared_functions(type);
    if (functions.empty() || (type.has_type && type.int_word.empty())) return false;
    if (!type.has_type && type.after_brace && type.declarator == type.statement) return false;
    for (std::string_view f : functions) candidate.companions.emplace(f);
    const char* at = type.has_type ? type.int_word.data() : type.declarator;
    ProbeEdit& edit = scanned.edits[file.offset_of(at)];
    edit.length = type.has_type ? type.int_word.size() : 0;
    edit.text = type.has_type ? "void" : "void ";
    edit.functions.insert(functions.begin(), functions.end());
    return true;
}

// Scans the records of candidates in one file, in line order.
void scan_file(ScannedFile& scanned, const SourceFile* source, Candidates& candidates) {
    DeclaredNameIndex index;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        auto found = candidates.find(r->func->key);
        if (found == candidates.end() || found->second.kept) continue;
        Candidate& candidate = found->second;
        scanned.names.insert(found->first);
        if (r->is_implicit) {
            scanned.called.insert(found->first);
            continue;
        }
        scanned.declared.insert(found->first);
        bool sound = scanned.file && scanned.editable;
        if (sound) {
            sound = recovery_point(*scanned.file, [&] {
                const char* line_start = scanned.file->advance_to_line(r->line);
                if (r != candidate.definition)
                    sound = scan_declaration(scanned, index, r, line_start, candidate);
                else
                    sound = candidate.defined = scan_definition(scanned, r, line_start);
            }) && sound;
        }
        if (!sound) candidate.kept = true;
    }
}

// Keeps int every function declared in one statement with one kept int.
void keep_companions(Candidates& candidates) {
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [name, candidate] : candidates) {
            if (candidate.kept) continue;
            for (const std::string& companion : candidate.companions) {
                auto found = candidates.find(companion);
                if (found != candidates.end() && !found->second.kept) continue;
                candidate.kept = changed = true;
                break;
            }
        }
    }
}

// The text of scanned's file with the edits of the functions still
// becoming void applied.
std::string edited_text(const ScannedFile& scanned, const Candidates& candidates) {
    const std::string& text = scanned.file->text;
    size_t length = scanned.file->clean_end - scanned.file->clean_begin;
    std::string edited;
    size_t copied = 0;
    for (const auto& [offset, edit] : scanned.edits) {
        bool live = true;
        for (const std::string& f : edit.functions) live = live && !candidates.at(f).kept;
        if (!live || offset < copied) continue;
        edited.append(text, copied, offset - copied);
        edited += edit.text;
        copied = offset + edit.length;
    }
    edited.append(text, copied, length - copied);
    return edited;
}

// The text a source is probed with: the candidates it calls undeclared
// declared void ahead of it, and each header it includes by a quoted name
// that the probe edits put in its place, its lines marked as its own.
std::string probe_text(const char* path, const ScannedFile& source,
                       const std::map<std::string, const ScannedFile*>& headers,
                       const Candidates& candidates) {
    std::string text;
    for (const std::string& name : source.called)
        if (!candidates.at(name).kept) text += "void " + name + "();";
    auto inlined = [&](const std::string& real) -> std::optional<InlinedHeader> {
        auto header = headers.find(real);
        if (header == headers.end()) return std::nullopt;
        return InlinedHeader{header->second->file->path, edited_text(*header->second, candidates)};
    };
    return text + "\n" + check_text(path, edited_text(source, candidates), {}, inlined);
}

// The headers of scanned for which wanted holds, by their real names, as
// the lines that include them name them.
template <typename Wanted>
std::map<std::string, const ScannedFile*> headers_by_real_name(
    const std::map<std::string, ScannedFile>& scanned, Wanted&& wanted) {
    std::map<std::string, const ScannedFile*> headers;
    for (const auto& [path, file] : scanned) {
        if (!std::string_view(path).ends_with(".h") || !wanted(file)) continue;
        char* real = realpath(path.c_str(), nullptr);
        if (!real) continue;
        headers[real] = &file;
        free(real);
    }
    return headers;
}

// Probes each source that holds or includes candidates, keeping int those
// whose value it uses.
void probe_sources(std::map<std::string, ScannedFile>& scanned, Candidates& candidates,
                   const CompileCommand& compile, const OwnCommands& own_commands,
                   ImplicitIntAnswers& answers) {
    auto headers = headers_by_real_name(
        scanned, [](const ScannedFile& file) { return file.file && !file.edits.empty(); });
    for (auto& [path, source] : scanned) {
        if (!source.file || !std::string_view(path).ends_with(".c")) continue;
        std::set<std::string> names = source.names;
        std::map<std::string, const ScannedFile*> included;
        for (const std::string& header : quoted_includes(source.file->text, path.c_str())) {
            auto found = headers.find(header);
            if (found == headers.end()) continue;
            included.insert(*found);
            names.insert(found->second->names.begin(), found->second->names.end());
        }
        std::vector<std::string> live;
        for (const std::string& name : names)
            if (!candidates.at(name).kept) live.push_back(name);
        if (live.empty()) continue;
        show_progress("probing", source.file->shown_name);
        std::string probe = probe_text(path.c_str(), source, included, candidates);
        std::optional<std::string> messages;
        std::vector<ValueUse> uses =
            void_value_uses(command_for(path.c_str(), compile, &own_commands), path.c_str(), probe,
                            source.file->text, live, {implicit_int_flag}, &messages);
        if (messages) answers[path] = std::move(*messages);
        for (const ValueUse& use : uses) {
            Candidate& candidate = candidates.at(use.function);
            if (candidate.kept) continue;
            candidate.kept = true;
            if (use.line > 0)
                info_at(shorten_name(path.c_str()), use.line,
                        "`%s' keeps its int return type: its value is used here\n",
                        use.function.c_str());
        }
    }
}

// Makes the definition's record list the function void.
void list_void(DeclRecord* definition) {
    std::string text = definition->text;
    size_t at = text.find(" int ");
    text.replace(at + 1, 3, "void");
    definition->text = arena_copy(text.c_str(), text.size());
}

}  // namespace

VoidReturns find_void_returns(Declarations& declarations, const Options& options,
                              const CompileCommand& compile, const OwnCommands& own_commands,
                              ImplicitIntAnswers& answers) {
    Candidates candidates = candidates_of(declarations);
    VoidReturns made_void;
    if (candidates.empty()) return made_void;
    // The scans read files the way conversions do, and give up as silently
    // as the conversions will say why.
    bool was_quiet = is_quiet();
    set_quiet(true);
    std::map<std::string, ScannedFile> scanned;
    std::map<std::string, const SourceFile*> sources;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (entry->file && !is_syscalls_file(entry->file)) sources[entry->key] = entry->file;
    });
    for (const auto& [path, source] : sources) {
        ScannedFile& file = scanned[path];
        file.editable = may_be_edited(options.directories, options.excludes, path.c_str());
        bool holds_candidates = false;
        for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
            holds_candidates = holds_candidates || candidates.count(r->func->key);
        // Sources are probed whether they name a candidate or include one
        // that does; headers are read only to be edited.
        std::string text;
        bool wanted = path.ends_with(".c") || (holds_candidates && file.editable);
        if (wanted && read_whole_file(path.c_str(), &text) == 0)
            file.file = std::make_unique<EditedFile>(path.c_str(), const_cast<SourceFile*>(source),
                                                     std::move(text));
        if (holds_candidates) scan_file(file, source, candidates);
    }
    set_quiet(was_quiet);
    for (auto& [name, candidate] : candidates) candidate.kept = candidate.kept || !candidate.defined;
    keep_companions(candidates);
    probe_sources(scanned, candidates, compile, own_commands, answers);
    clear_progress();
    keep_companions(candidates);
    for (auto& [name, candidate] : candidates) {
        if (candidate.kept) continue;
        list_void(candidate.definition);
        made_void.insert(name);
    }
    return made_void;
}
