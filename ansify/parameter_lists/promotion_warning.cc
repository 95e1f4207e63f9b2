#include "ansify/parameter_lists/promotion_warning.h"

#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "ansify/parameter_lists/source_parameters.h"
#include "check/probe_compile.h"
#include "check/promotion_probe.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/c_declaration.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/text.h"

// The type the default argument promotions make of the listed parameter
// text by its keywords ("char c" gives "int", "float x" "double"); null
// when they leave it as it is, or when a type name decides, which only the
// compiler can judge. Most parameters are settled here.
static const char* promoted_by_keywords(std::string_view parameter) {
    while (!parameter.empty() && is_white_space(parameter.back())) parameter.remove_suffix(1);
    size_t name = parameter.size();
    while (name > 0 && is_ident_char(parameter[name - 1])) name--;
    // The name goes: pointers, arrays and functions end otherwise, and stay.
    if (name == parameter.size()) return nullptr;
    return promoted_type(parameter.substr(0, name));
}

// Calls visit(index, parameter) for each parameter of a listed list.
template <typename Visit>
static void for_each_listed_parameter(const char* listed, Visit&& visit) {
    size_t index = 0;
    for_each_element(listed, listed + strlen(listed), Braces::plain,
                     [&](const char* from, const char* to) {
                         visit(index++, std::string_view(from, to - from));
                     });
}

// The old-style definitions of the files the run may convert, by file.
static std::map<SourceFile*, std::vector<const DeclRecord*>> convertible_definitions(
    Declarations& declarations, const Options& options) {
    std::map<SourceFile*, std::vector<const DeclRecord*>> found;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (!may_be_edited(options.directories, options.excludes, entry->key)) return;
        for (const DeclRecord* r = entry->file->decls; r; r = r->next_in_file)
            if (r->is_definition && !r->is_prototyped && r->formals)
                found[entry->file].push_back(r);
    });
    return found;
}

ProbedPromotions probe_promotions(Declarations& declarations, const Options& options,
                                  const CompileCommand& compile, const OwnCommands& own_commands) {
    // What each file probed asks: its parameters, and the definition and
    // place of each.
    std::vector<std::vector<std::pair<const DeclRecord*, size_t>>> places;
    std::vector<std::vector<std::string>> asked;
    std::vector<ProbeRequest> requests;
    for (auto& [source, definitions] : convertible_definitions(declarations, options)) {
        std::vector<std::string> parameters;
        std::vector<std::pair<const DeclRecord*, size_t>> here;
        for (const DeclRecord* d : definitions)
            for_each_listed_parameter(d->formals->text, [&](size_t i, std::string_view parameter) {
                if (!needs_promotion_probe(parameter)) return;
                parameters.emplace_back(parameter);
                here.emplace_back(d, i);
            });
        std::string text;
        // An unreadable file is reported when it is edited.
        const char* path = source->entry->key;
        if (parameters.empty() || read_whole_file(path, &text) != 0) continue;
        requests.push_back({&command_for(path, compile, &own_commands), path,
                            promotion_probe_text(text, parameters), {}});
        asked.push_back(std::move(parameters));
        places.push_back(std::move(here));
    }
    std::vector<CapturedRun> runs = probe_compiles(requests, options.job_count(), [&](size_t i) {
        show_progress("probing", shorten_name(requests[i].path));
    });
    clear_progress();
    ProbedPromotions probed;
    for (size_t f = 0; f < requests.size(); f++) {
        std::vector<std::string> answers = promotions_found(runs[f], asked[f]);
        for (size_t k = 0; k < answers.size(); k++) {
            if (answers[k].empty()) continue;
            auto [record, index] = places[f][k];
            std::vector<std::string>& types = probed[record];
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
    if (probed) {
        auto found = probed->find(record);
        if (found != probed->end()) asked = &found->second;
    }
    for_each_listed_parameter(record->formals->text, [&](size_t i, std::string_view parameter) {
        const char* promoted = promoted_by_keywords(parameter);
        if (!promoted && asked && !(*asked)[i].empty()) promoted = (*asked)[i].c_str();
        if (!promoted) return;
        std::string_view name;
        for_each_token(parameter, [&](std::string_view word) { name = word; });
        std::string type(parameter.substr(0, parameter.rfind(name)));
        while (!type.empty() && is_white_space(type.back())) type.pop_back();
        // How the parameter is stored is no part of its type.
        if (type.starts_with("register ")) type.erase(0, 9);
        file.conversion_warnings.push_back(
            {record->func->key, line,
             "parameter `" + std::string(name) + "' of `" + record->func->key +
                 "' is received as `" + type +
                 "' now: callers compiled without the prototype still pass `" + promoted + "'\n"});
    });
}

bool has_promoted_parameter(const DeclRecord* record) {
    bool promoted = false;
    if (record->formals)
        for_each_listed_parameter(record->formals->text, [&](size_t, std::string_view parameter) {
            promoted = promoted || promoted_by_keywords(parameter);
        });
    return promoted;
}
