/*
 * Finds the parameters of old-style definitions whose declared type differs from what callers
 * without a prototype pass, and warns of each. probe_promotions runs first: for each editable file
 * it sends the parameters that need the compiler's judgement in one promoted_by_compiler call. It
 * files each answer under its definition and the parameter's index. warn_of_promoted_parameters
 * then tries the keyword rule on each parameter and falls back to that probed answer.
 */
#include "ansify/promotion_warning.h"

#include <map>
#include <string_view>
#include <vector>

#include "ansify/source_parameters.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/promotion_probe.h"
#include "listing/compile.h"
#include "run/options.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/text.h"

// The type the default argument promotions make of the listed parameter
// text by its keywords ("char c" gives "int", "float x" "double"); empty
// when they leave it as it is, or when a type name decides, which only the
// compiler can judge.
static std::string promoted_by_keywords(const std::string& parameter) {
    std::vector<std::string> words = code_tokens(parameter);
    for (const std::string& w : words)
        if (!is_ident_char(w[0])) return "";  // pointers, arrays and functions stay
    // The last word is the parameter's name, so the loop stops before it: "unsigned char c" gives
    // "int", while a lone "char" gives empty.
    for (size_t i = 0; i + 1 < words.size(); i++) {
        if (words[i] == "float") return "double";
        if (words[i] == "char" || words[i] == "short" || words[i] == "_Bool") return "int";
    }
    return "";
}

// The old-style definitions of the files the run may convert, by file.
static std::map<SourceFile*, std::vector<const DeclRecord*>> convertible_definitions(
    Declarations& declarations, const Options& options) {
    std::map<SourceFile*, std::vector<const DeclRecord*>> found;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        // Files outside the run's directories, or excluded, are skipped, so their definitions are
        // never probed.
        if (!may_be_edited(options.directories, options.excludes, entry->key)) return;
        for (const DeclRecord* r = entry->file->decls; r; r = r->next_in_file)
            if (r->is_definition && !r->is_prototyped && r->formals)
                found[entry->file].push_back(r);
    });
    return found;
}

ProbedPromotions probe_promotions(Declarations& declarations, const Options& options,
                                  const CompileCommand& compile, const OwnCommands& own_commands) {
    ProbedPromotions probed;
    for (auto& [source, definitions] : convertible_definitions(declarations, options)) {
        std::vector<std::string> asked;
        // places runs parallel to asked: the k-th question belongs to the definition and parameter
        // index in places[k].
        std::vector<std::pair<const DeclRecord*, size_t>> places;
        for (const DeclRecord* d : definitions) {
            std::vector<std::string> parameters = split_listed_parameters(d->formals->text);
            for (size_t i = 0; i < parameters.size(); i++) {
                if (!needs_promotion_probe(parameters[i])) continue;
                asked.push_back(parameters[i]);
                places.emplace_back(d, i);
            }
        }
        std::string text;
        // An unreadable file is reported when it is edited.
        if (asked.empty() || read_whole_file(source->entry->key, &text) != 0) continue;
        std::vector<std::string> answers =
            promoted_by_compiler(command_for(source->entry->key, compile, &own_commands),
                                 source->entry->key, text, asked);
        for (size_t k = 0; k < answers.size(); k++) {
            // An empty answer means the compiler found no change for that parameter.
            if (answers[k].empty()) continue;
            auto [record, index] = places[k];
            std::vector<std::string>& types = probed[record];
            // Sized to the whole parameter list so index fits and unprobed parameters stay empty:
            // with "char c, T p", where only "T p" is asked and answered "int", probed[f] becomes
            // {"", "int"}.
            types.resize(split_listed_parameters(record->formals->text).size());
            types[index] = answers[k];
        }
    }
    return probed;
}

void warn_of_promoted_parameters(EditedFile& file, const DeclRecord* record,
                                 const ProbedPromotions* probed) {
    if (!record->formals) return;
    int line = record->line;
    const std::vector<std::string>* asked = nullptr;
    // Without probed answers for this record, only the keyword rule applies.
    if (probed && probed->count(record)) asked = &probed->at(record);
    std::vector<std::string> parameters = split_listed_parameters(record->formals->text);
    for (size_t i = 0; i < parameters.size(); i++) {
        const std::string& parameter = parameters[i];
        std::string promoted = promoted_by_keywords(parameter);
        // The keyword rule wins; the probed vector holds one entry per listed parameter of the
        // same text, so index i is in range.
        if (promoted.empty() && asked) promoted = (*asked)[i];
        if (promoted.empty()) continue;
        std::vector<std::string> words = code_tokens(parameter);
        // The type is the text before the name, the last token: "register char c" gives "register
        // char ", which is trimmed and then stripped of "register " to "char".
        std::string type = parameter.substr(0, parameter.rfind(words.back()));
        while (!type.empty() && is_white_space(type.back())) type.pop_back();
        // How the parameter is stored is no part of its type.
        if (type.starts_with("register ")) type.erase(0, 9);
        file.conversion_warnings.push_back(
            {record->func->key, line,
             "parameter `" + words.back() + "' of `" + record->func->key + "' is received as `" +
                 type + "' now: callers compiled without the prototype still pass `" + promoted +
                 "'\n"});
    }
}
