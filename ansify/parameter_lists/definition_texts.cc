#include "ansify/parameter_lists/definition_texts.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ansify/parameter_lists/definition_conversion.h"
#include "ansify/parameter_lists/parameter_spelling.h"
#include "ansify/parameter_lists/source_parameters.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// The definitions whose texts are wanted, by file, in line order.
std::map<SourceFile*, std::vector<const DeclRecord*>> wanted_definitions(
    Declarations& declarations) {
    std::map<SourceFile*, std::vector<const DeclRecord*>> wanted;
    std::unordered_set<const DeclRecord*> seen;
    visit_entries(declarations.functions, [&](NameEntry* entry) {
        for (const DeclRecord* r = entry->first_decl; r; r = r->next_same_func) {
            const DeclRecord* d = r->definition;
            if (r->is_prototyped || r->is_definition || r->is_implicit || !d) continue;
            if (d->is_prototyped || !d->is_definition) continue;
            if (seen.insert(d).second) wanted[d->file].push_back(d);
        }
    });
    return wanted;
}

// The words of text that are macros of file standing for `register' in
// every definition the file gives them.
std::vector<std::string> register_macros(const SourceText& file, const std::string& text) {
    std::vector<std::string> macros;
    if (file.macros.empty()) return macros;
    for_each_token(text, [&](std::string_view token) {
        std::string word(token);
        if (!file.macros.count(word)) return;
        std::vector<std::string> bodies = macro_bodies(file.text, word);
        if (bodies.empty()) return;
        bool all = true;
        for (const std::string& body : bodies) all = all && body == "register";
        if (all) macros.push_back(word);
    });
    return macros;
}

// Calls visit(definition, list) with the own parameter list of each of
// definitions, in line order, that has one; stops where the file's text
// no longer holds a definition's line.
template <typename Visit>
void for_each_own_list(EditedFile& file, std::vector<const DeclRecord*>& definitions,
                       Visit&& visit) {
    std::sort(definitions.begin(), definitions.end(),
              [](const DeclRecord* a, const DeclRecord* b) { return a->line < b->line; });
    for (const DeclRecord* d : definitions) {
        const char* line_start = nullptr;
        if (!recovery_point(file, [&] { line_start = file.advance_to_line(d->line); })) return;
        std::string own;
        if (own_parameter_text(file, d, line_start, &own)) visit(d, own);
    }
}

}  // namespace

DefinitionTexts collect_definition_texts(Declarations& declarations,
                                         const Options& options) {
    DefinitionTexts texts;
    for (auto& [source, definitions] : wanted_definitions(declarations)) {
        const char* path = source->entry->key;
        std::string text;
        if (!may_be_edited(options.directories, options.excludes, path)) continue;
        // A file read differently here and when edited could leave its
        // declarations and its definitions apart: stop before any change.
        if (int failure = read_whole_file(path, &text))
            fatal("error reading input file `%s': %s\n", shorten_name(path), error_text(failure));
        EditedFile file(path, source, std::move(text));
        for_each_own_list(file, definitions, [&](const DeclRecord* d, const std::string& own) {
            // A declaration is a prototype: `register' is the definition's alone.
            texts[d] = without_register(own, register_macros(file, own));
        });
    }
    return texts;
}

void derive_own_lists_ahead(SourceFile* source) {
    std::vector<const DeclRecord*> definitions;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->is_definition && !r->is_prototyped) definitions.push_back(r);
    std::string text;
    if (definitions.empty() || read_whole_file(source->entry->key, &text) != 0) return;
    bool was_quiet = is_quiet();
    set_quiet(true);
    EditedFile file(source->entry->key, source, std::move(text));
    // Derived is kept: the probes and the conversion ask again.
    for_each_own_list(file, definitions, [](const DeclRecord*, const std::string&) {});
    set_quiet(was_quiet);
}

const std::string* declaration_text(const EditedFile& file, const DeclRecord* record,
                                    const char* line_start, const DefinitionTexts& texts) {
    auto found = texts.find(record->definition);
    if (found == texts.end()) return nullptr;
    const char* listed = record->definition->formals->text;
    std::string_view listed_text(listed);
    bool same_file = record->file == record->definition->file;
    const char* p = found->second.data();
    const char* end = p + found->second.size();
    for (std::string_view word = next_token(&p, end); !word.empty(); word = next_token(&p, end)) {
        if (!is_identifier_token(word)) continue;
        if (find_identifier(listed, listed + listed_text.size(), word)) continue;
        if (word == "const" || word == "volatile" || word == "int" ||
            word == "unsigned" || word == "signed" || word == "long" || word == "short" ||
            word == "char" || word == "float" || word == "double" || word == "struct" ||
            word == "union" || word == "enum" || word == "void")
            continue;
        // A macro of the file must be in force at the declaration already.
        if (!same_file) return nullptr;
        if (file.macros.count(std::string(word)) &&
            !macro_defined_before(file.text, std::string(word), file.offset_of(line_start)))
            return nullptr;
    }
    return &found->second;
}
