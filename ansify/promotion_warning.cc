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

// The words of the typedef of name in file's clean copy
// ("typedef unsigned char uchar;" gives "unsigned char"), when it is made
// of words alone; empty otherwise.
static std::vector<std::string> typedef_words(const EditedFile& file, const std::string& name) {
    std::string_view clean(file.clean_begin, file.clean_end - file.clean_begin);
    for (size_t at = clean.find("typedef"); at != std::string_view::npos;
         at = clean.find("typedef", at + 1)) {
        size_t end = clean.find(';', at);
        if (end == std::string_view::npos) break;
        std::vector<std::string> words = code_tokens(std::string(clean.substr(at, end - at)));
        if (words.size() < 3 || words.front() != "typedef" || words.back() != name) continue;
        words.erase(words.begin());
        words.pop_back();
        bool plain = true;
        for (const std::string& w : words) plain = plain && is_ident_char(w[0]);
        if (plain) return words;
    }
    return {};
}

std::string promoted_type(const EditedFile& file, const std::string& parameter) {
    std::vector<std::string> words = code_tokens(parameter);
    for (const std::string& w : words)
        if (!is_ident_char(w[0])) return "";  // pointers, arrays and functions stay
    if (words.size() < 2) return "";
    words.pop_back();  // the parameter's name
    for (int depth = 0; depth < 4; depth++) {
        std::vector<std::string> resolved;
        for (const std::string& w : words) {
            std::vector<std::string> inner = file.macros.count(w) ? std::vector<std::string>{}
                                                                  : typedef_words(file, w);
            if (inner.empty()) resolved.push_back(w);
            resolved.insert(resolved.end(), inner.begin(), inner.end());
        }
        words = resolved;
    }
    for (const std::string& w : words) {
        if (w == "float") return "double";
        if (w == "char" || w == "short" || w == "_Bool") return "int";
    }
    return "";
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
    ProbedPromotions probed;
    for (auto& [source, definitions] : convertible_definitions(declarations, options)) {
        std::vector<std::string> asked;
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
            if (answers[k].empty()) continue;
            auto [record, index] = places[k];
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
    if (probed && probed->count(record)) asked = &probed->at(record);
    std::vector<std::string> parameters = split_listed_parameters(record->formals->text);
    for (size_t i = 0; i < parameters.size(); i++) {
        const std::string& parameter = parameters[i];
        std::string promoted = promoted_type(file, parameter);
        if (promoted.empty() && asked) promoted = (*asked)[i];
        if (promoted.empty()) continue;
        std::vector<std::string> words = code_tokens(parameter);
        std::string type = parameter.substr(0, parameter.rfind(words.back()));
        while (!type.empty() && is_white_space(type.back())) type.pop_back();
        // How the parameter is stored is no part of its type.
        if (type.starts_with("register ")) type.erase(0, 9);
        warning_at(file.shown_name, line,
                   "parameter `%s' of `%s' is received as `%s' now: callers compiled "
                   "without the prototype still pass `%s'\n",
                   words.back().c_str(), record->func->key, type.c_str(), promoted.c_str());
    }
}
