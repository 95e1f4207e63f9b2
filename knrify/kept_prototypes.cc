#include "knrify/kept_prototypes.h"

#include <cstdlib>
#include <cstring>

#include "check/probe_compile.h"
#include "check/promotion_probe.h"
#include "editing/file_selection.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/captured_run.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// The position after the number at text[at], or npos when none is there.
size_t after_number(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && is_digit(text[end])) end++;
    return end == at ? std::string_view::npos : end;
}

// The name between the quotes that follow text[at]: '...' or the
// typographic quotes the compiler writes in a UTF-8 locale. Empty when
// there are none.
std::string_view quoted_name(std::string_view text, size_t at) {
    static const char* const opening[] = {"'", "\xE2\x80\x98"};
    static const char* const closing[] = {"'", "\xE2\x80\x99"};
    for (int kind = 0; kind < 2; kind++) {
        size_t length = strlen(opening[kind]);
        if (text.compare(at, length, opening[kind]) != 0) continue;
        size_t end = text.find(closing[kind], at + length);
        if (end == std::string_view::npos) return {};
        return text.substr(at + length, end - at - length);
    }
    return {};
}

// Why a parameter's argument, as the message describes it, relies on the
// prototype.
bool relies_on_prototype(std::string_view message) {
    return message.find(" due to prototype") != std::string_view::npos ||
           message.find(" makes pointer from integer") != std::string_view::npos ||
           message.find(" makes integer from pointer") != std::string_view::npos;
}

// The words of the type keywords the promotions change.
bool is_promoted_word(std::string_view word) {
    return word == "char" || word == "short" || word == "float" || word == "_Bool";
}

}  // namespace

bool parse_relied_call(std::string_view line, ReliedCall* call) {
    static const char argument[] = "passing argument ";
    size_t passing = line.find(argument);
    if (passing == std::string_view::npos || !relies_on_prototype(line)) return false;
    // FILE:LINE:COLUMN: the first ":LINE:" with digits only.
    size_t colon = 0;
    size_t line_end = std::string_view::npos;
    while ((colon = line.find(':', colon)) != std::string_view::npos && colon < passing) {
        line_end = after_number(line, colon + 1);
        if (line_end != std::string_view::npos && line_end < line.size() && line[line_end] == ':')
            break;
        colon++;
    }
    if (colon == std::string_view::npos || colon >= passing || colon == 0) return false;
    size_t number_end = after_number(line, passing + strlen(argument));
    if (number_end == std::string_view::npos || line.compare(number_end, 4, " of ") != 0)
        return false;
    std::string_view name = quoted_name(line, number_end + 4);
    if (name.empty()) return false;
    call->path = std::string(line.substr(0, colon));
    call->line = atoi(std::string(line.substr(colon + 1, line_end - colon - 1)).c_str());
    call->function = std::string(name);
    return true;
}

bool is_promoted_declaration(std::string_view declaration) {
    if (declaration.find_first_of("*[(") != std::string_view::npos) return false;
    bool promoted = false;
    for (size_t p = 0; p < declaration.size();) {
        if (!is_ident_char(declaration[p])) {
            p++;
            continue;
        }
        size_t end = p;
        while (end < declaration.size() && is_ident_char(declaration[end])) end++;
        std::string_view word = declaration.substr(p, end - p);
        if (word == "_Complex") return false;
        if (is_promoted_word(word)) promoted = true;
        p = end;
    }
    return promoted;
}

void KeptPrototypes::keep(const std::string& name, KeptPrototype why) {
    kept_.emplace(name, std::move(why));
}

bool KeptPrototypes::keeps(const char* name) {
    auto found = kept_.find(name);
    if (found == kept_.end()) return false;
    if (warned_.insert(name).second) {
        const KeptPrototype& why = found->second;
        warning_at(why.file.c_str(), why.line, "`%s' keeps its prototype: %s\n", name,
                   why.reason.c_str());
    }
    return true;
}

// The definition of path's records that the line lies in: the last one
// that starts at or before it; null when there is none.
static const DeclRecord* enclosing_definition(Declarations& declarations, const char* path,
                                              int line) {
    SourceFile* file = lookup_or_add(declarations.files, path)->file;
    const DeclRecord* found = nullptr;
    for (const DeclRecord* r = file ? file->decls : nullptr; r; r = r->next_in_file)
        if (r->is_definition && r->line <= line && (!found || r->line >= found->line)) found = r;
    return found;
}

// The function whose prototype a call relies on, as the compiler names
// what it calls: a function; a function's result ("getf(1)"), whose
// declarator holds the prototype; or anything else (a parameter or a
// variable "fp"), whose prototype the definition around the call declares.
// Empty when none of these is known.
static std::string relied_on(Declarations& declarations,
                             const std::unordered_set<std::string>& functions,
                             const ReliedCall& call, const char* path, bool* through_pointer) {
    *through_pointer = false;
    if (functions.count(call.function)) return call.function;
    size_t end = 0;
    while (end < call.function.size() && is_ident_char(call.function[end])) end++;
    std::string leading = call.function.substr(0, end);
    if (end < call.function.size() && call.function[end] == '(' && functions.count(leading))
        return leading;
    *through_pointer = true;
    const DeclRecord* definition = enclosing_definition(declarations, path, call.line);
    return definition ? definition->func->key : "";
}

// Keeps the functions that the calls in source rely on, as the compiler
// run by command reports them.
static void find_relied_calls(const CompileCommand& command, const char* source,
                              Declarations& declarations,
                              const std::unordered_set<std::string>& functions,
                              KeptPrototypes* kept) {
    CapturedRun run = probe_source(command, {"-Wtraditional-conversion"}, source);
    if (!run.started) return;
    for_each_line(run.errors, [&](std::string_view line) {
        ReliedCall call;
        if (!parse_relied_call(line, &call)) return;
        char* path = absolutize_name(nullptr, call.path.c_str());
        bool through_pointer = false;
        std::string function = relied_on(declarations, functions, call, path, &through_pointer);
        if (!function.empty())
            kept->keep(function, {shorten_name(path), call.line,
                                  through_pointer
                                      ? "this call through `" + call.function +
                                            "' passes an argument the prototype converts"
                                      : "this call passes an argument its prototype converts"});
        free(path);
    });
}

// The parameter declarations of a definition record, as the listing
// writes them ("short s"), without their semicolons.
static std::vector<std::string> listed_declarations(const DeclRecord* record) {
    std::vector<std::string> found;
    std::string_view declarations = record->formal_decls;
    for (size_t p = 0; p < declarations.size();) {
        size_t end = declarations.find(';', p);
        if (end == std::string_view::npos) end = declarations.size();
        std::string_view declaration = declarations.substr(p, end - p);
        size_t first = declaration.find_first_not_of(' ');
        if (first != std::string_view::npos) found.emplace_back(declaration.substr(first));
        p = end + 1;
    }
    return found;
}

// Keeps the function of the definition record for its parameter declared
// so.
static void keep_for_parameter(const DeclRecord* record, const std::string& declaration,
                               KeptPrototypes* kept) {
    kept->keep(record->func->key, {shorten_name(record->file->entry->key), record->line,
                                   "without it, its parameter `" + declaration +
                                       "' would receive its argument promoted"});
}

// Keeps the function of each prototyped definition of source with a
// parameter the promotions change: by the words of its type, or, for a
// type named outside the declaration (a typedef), as the compiler judges it.
static void find_promoted_parameters(const CompileCommand& command, SourceFile* source,
                                     KeptPrototypes* kept) {
    std::vector<std::string> asked;
    std::vector<const DeclRecord*> askers;
    for (const DeclRecord* record = source->decls; record; record = record->next_in_file) {
        if (!record->is_definition || !record->is_prototyped || !record->formal_decls) continue;
        for (const std::string& declaration : listed_declarations(record)) {
            if (is_promoted_declaration(declaration)) {
                keep_for_parameter(record, declaration, kept);
            } else if (needs_promotion_probe(declaration)) {
                asked.push_back(declaration);
                askers.push_back(record);
            }
        }
    }
    std::string text;
    if (asked.empty() || read_whole_file(source->entry->key, &text) != 0) return;
    std::vector<std::string> promoted =
        promoted_by_compiler(command, source->entry->key, text, asked);
    for (size_t i = 0; i < asked.size(); i++)
        if (!promoted[i].empty()) keep_for_parameter(askers[i], asked[i], kept);
}

void KeptPrototypes::find(const CompileCommand& command, const OwnCommands& own_commands,
                          const Options& options, Declarations& declarations) {
    std::unordered_set<std::string> functions;
    visit_entries(declarations.functions,
                  [&](NameEntry* entry) { functions.insert(entry->key); });
    // A source whose listing could not be made is not converted: its
    // failure is reported already.
    for (const char* source : options.input_files)
        if (find_entry(declarations.files, source))
            find_relied_calls(command_for(source, command, &own_commands), source,
                              declarations, functions, this);
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (may_be_edited(options.directories, options.excludes, entry->key))
            find_promoted_parameters(command_for(entry->key, command, &own_commands),
                                     entry->file, this);
    });
}
