#include "ansify/parameter_lists/definition_conversion.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "ansify/parameter_lists/definition_header.h"
#include "ansify/parameter_lists/listed_text.h"
#include "ansify/parameter_lists/parameter_layout.h"
#include "ansify/parameter_lists/parameter_residue.h"
#include "ansify/parameter_lists/pointer_lists.h"
#include "ansify/parameter_lists/promotion_warning.h"
#include "ansify/parameter_lists/source_parameters.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

// True when name, found before the header's lists, is the function's: its
// own name, or a macro of the file whose every definition there makes it.
static bool names_the_function(const SourceText& file, std::string_view name,
                               const char* function) {
    if (name == function) return true;
    if (!file.macros.count(std::string(name))) return false;
    std::vector<std::string> bodies = macro_bodies(file.text, std::string(name));
    if (bodies.empty()) return false;
    for (const std::string& body : bodies)
        if (body != function) return false;
    return true;
}

// The header's lists, when the name before them is the function's;
// otherwise none, after a warning.
static HeaderLists function_header(EditedFile& file, const char* close, int count,
                                   const DeclRecord* record) {
    const char* name = record->func->key;
    HeaderLists header = locate_header_lists(file, close, count);
    if (!names_the_function(file, header.name, name)) {
        loud_warning_at(shorten_name(record->file->entry->key),
                        file.line_number_at(header.name.data()), "found `%s' but expected `%s'\n",
                        std::string(header.name).c_str(), name);
        header.lists.clear();
    }
    return header;
}

// Puts first into the header's leftmost list and the listing's texts into
// the others. With first_whole, first holds the comments of the leftmost
// list already; otherwise they follow it.
static void write_header_lists(EditedFile& file, const HeaderLists& header,
                               const DeclRecord* record, const std::string& first,
                               bool first_whole = false) {
    const FormalsList* formals = record->formals;
    for (const ParamList& list : header.lists) {
        file.expect_sane(formals != nullptr, list.open);
        if (&list != &header.lists.front()) {
            replace_list_contents(file, list.open, list.close, writable_list_text(formals->text));
        } else if (first_whole) {
            file.replace(list.open + 1, list.close, first);
        } else {
            replace_list_contents(file, list.open, list.close, writable_list_text(first));
        }
        formals = formals->next;
    }
}

// Writes the parameters into the header, and what stays of their
// declarations between close and body_open: the listing's list, or the
// source's own, laid out with their comments (the header's line has gained
// shift characters in front of the list).
static void write_parameters(EditedFile& file, const DeclRecord* record, const HeaderLists& header,
                             const char* close, const char* body_open,
                             const SourceParameters& parameters, size_t shift) {
    if (parameters.parameters.empty()) {
        write_header_lists(file, header, record, parameters.text);
        file.replace(close + 1, body_open,
                     parameter_residue(file, close, body_open, parameters.taken));
        return;
    }
    const ParamList& names = header.lists.front();
    ParameterComments comments =
        gather_parameter_comments(file, names, close, body_open, parameters);
    LaidOutList list = lay_out_parameters(file, names, parameters, comments, shift);
    write_header_lists(file, header, record, list.inside, true);
    std::vector<Span> moved = parameters.taken;
    moved.insert(moved.end(), comments.moved.begin(), comments.moved.end());
    file.replace(close + 1, body_open,
                 list.after_close + parameter_residue(file, close, body_open, moved));
}

bool rewrite_header_lists(EditedFile& file, const char* close, int count,
                          const DeclRecord* record) {
    HeaderLists header = function_header(file, close, count, record);
    if (header.lists.empty()) return false;
    write_header_lists(file, header, record, record->formals->text);
    return true;
}

// Gives each pointer to functions among the derived parameters that the
// source declares with an empty list the list the listing gives it: the run
// found the parameter types of the functions it holds.
static void fill_pointer_lists(SourceParameters& parameters, const DeclRecord* record) {
    if (parameters.outcome != SourceParameters::Outcome::derived) return;
    // Most lists declare no pointer to a function: nothing to fill in.
    if (parameters.text.find('(') == std::string::npos) return;
    std::vector<std::string_view> listed = split_listed_parameters(record->formals->text);
    if (listed.size() != parameters.parameters.size()) return;
    bool changed = false;
    std::vector<std::string> filled;
    for (size_t i = 0; i < listed.size(); i++) {
        std::string parameter(parameters.parameter(i));
        std::vector<EmptyPointerList> lists =
            empty_pointer_lists(parameter.data(), parameter.data() + parameter.size());
        for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
            std::string types = listed_pointer_list(listed[i], list->name);
            if (types.empty()) continue;
            parameter.replace(list->open + 1, list->close - list->open - 1, types);
            changed = true;
        }
        filled.push_back(std::move(parameter));
    }
    if (!changed) return;
    parameters.text.clear();
    parameters.parameters.clear();
    for (const std::string& parameter : filled) {
        if (!parameters.text.empty()) parameters.text += ", ";
        size_t from = parameters.text.size();
        parameters.text += parameter;
        parameters.parameters.push_back({from, parameters.text.size()});
    }
}

// The parameter list to write: the source's own unless listing_types is
// set or the source cannot be split with certainty. Refused, after a
// warning, when the definition cannot be converted. The listing's list is
// laid out as the source's would be wherever the source can be split.
static SourceParameters parameters_to_write(EditedFile& file, const DeclRecord* record,
                                            const HeaderLists& header, const char* body_open,
                                            bool listing_types) {
    SourceParameters parameters = derive_source_parameters(
        file, record, header.lists.front(), header.lists.back().close + 1, body_open);
    fill_pointer_lists(parameters, record);
    int line = file.line_number_at(header.lists.front().open);
    if (listing_types && parameters.outcome == SourceParameters::Outcome::derived &&
        !parameters.parameters.empty()) {
        use_listed_parameters(&parameters, record->formals->text);
        return parameters;
    }
    if (parameters.outcome == SourceParameters::Outcome::refused && !listing_types) {
        warning_at(file.shown_name, line, "%s\n", parameters.reason.c_str());
        file.mark_refusal_reported();
        return parameters;
    }
    if (parameters.outcome == SourceParameters::Outcome::listing && !listing_types)
        info_at(file.shown_name, line, "%s: parameters written as the compiler lists them\n",
                parameters.reason.c_str());
    if (parameters.outcome != SourceParameters::Outcome::derived || listing_types) {
        parameters.outcome = SourceParameters::Outcome::listing;
        parameters.text = record->formals->text;
        parameters.parameters.clear();
        parameters.taken.clear();
    }
    return parameters;
}

// Gives a definition whose conversion was refused the listing's return type
// when it has none. Silent: the conversion said why it was refused.
static void add_return_type_alone(EditedFile& file, const DeclRecord* record,
                                  const char* line_start) {
    bool was_quiet = is_quiet();
    set_quiet(true);
    run_conversion(file, "return type of function `%s' not added\n", record->func->key, [&] {
        file.mark_refusal_reported();
        file.begin_untied_conversion();
        const char* close = find_header_close(file, line_start);
        HeaderLists header = locate_header_lists(file, close, record->formals_count);
        if (!names_the_function(file, header.name, record->func->key)) return false;
        // A function held back keeps the int it had, whatever the run made of it.
        add_missing_return_type(file, record, header, "int");
        return true;
    });
    set_quiet(was_quiet);
}

void convert_definition(EditedFile& file, const DeclRecord* record, const char* line_start,
                        bool listing_types, const ProbedPromotions* probed) {
    const char* name = record->func->key;
    bool converted = run_conversion(file, "definition of function `%s' not converted\n", name, [&] {
        const char* close = find_header_close(file, line_start);
        if (has_varargs_marker(record->text)) {
            // Left as it is: -q keeps it, as every refusal.
            loud_warning_at(shorten_name(record->file->entry->key), file.line_number_at(close),
                            "definition of %s not converted\n", "varargs");
            // The header counts as dealt with, as a converted one would: an
            // edit that keeps its ')' holds later walks back behind it.
            file.replace(close, close + 1, ")");
            return true;
        }
        HeaderLists header = function_header(file, close, record->formals_count, record);
        if (header.lists.empty()) return false;
        // A listing without the definition's parameter list leaves nothing to check against.
        file.expect_sane(record->formals != nullptr, header.lists.front().open);
        // A macro in the identifier list explains any oddity of the
        // declarations: it is the one thing to say.
        std::string refusal = identifier_list_refusal(file, record, header.lists.front());
        if (!refusal.empty()) {
            warning_at(file.shown_name, file.line_number_at(header.lists.front().open), "%s\n",
                       refusal.c_str());
            file.mark_refusal_reported();
            return false;
        }
        const char* body_open = find_body_open(file, close);
        if (!declarations_end_cleanly(file, record, close, body_open)) return false;
        SourceParameters parameters =
            parameters_to_write(file, record, header, body_open, listing_types);
        if (parameters.outcome == SourceParameters::Outcome::refused) return false;
        size_t shift = add_missing_return_type(file, record, header);
        write_parameters(file, record, header, close, body_open, parameters, shift);
        warn_of_promoted_parameters(file, record, probed);
        return true;
    });
    if (!converted) add_return_type_alone(file, record, line_start);
}

namespace {

// A list own_parameter_text derived, and what it was derived from: the
// probes before the conversion ask for the same definitions in files that
// hold the same text and no edit, while the lists the run fills into the
// listings of pointers change a record's listed list.
struct DerivedList {
    unsigned long text_serial;
    size_t line_offset;
    std::string function;
    int formals_count;
    std::string listed;
    SourceParameters::Outcome outcome;
    std::string text;
};

std::unordered_map<const DeclRecord*, DerivedList>& derived_lists() {
    static auto* lists = new std::unordered_map<const DeclRecord*, DerivedList>;
    return *lists;
}

SourceParameters::Outcome derive_own_parameter_text(EditedFile& file, const DeclRecord* record,
                                                    const char* line_start, std::string* text) {
    bool was_quiet = is_quiet();
    set_quiet(true);
    SourceParameters parameters;
    parameters.outcome = SourceParameters::Outcome::refused;
    recovery_point(file, [&] {
        const char* close = find_header_close(file, line_start);
        HeaderLists header = locate_header_lists(file, close, record->formals_count);
        if (!names_the_function(file, header.name, record->func->key)) return;
        const char* body_open = find_body_open(file, close);
        if (!declarations_end_cleanly(file, record, close, body_open)) return;
        parameters = derive_source_parameters(file, record, header.lists.front(),
                                              header.lists.back().close + 1, body_open);
        fill_pointer_lists(parameters, record);
    });
    set_quiet(was_quiet);
    if (parameters.outcome == SourceParameters::Outcome::derived) *text = std::move(parameters.text);
    return parameters.outcome;
}

// How convert_definition would write the leftmost list of record's
// definition, and the list when it derives it, into *text.
SourceParameters::Outcome own_parameter_outcome(EditedFile& file, const DeclRecord* record,
                                                const char* line_start, std::string* text) {
    if (has_varargs_marker(record->text) || !record->formals)
        return SourceParameters::Outcome::refused;
    if (file.has_edits()) return derive_own_parameter_text(file, record, line_start, text);
    size_t line_offset = file.offset_of(line_start);
    auto known = derived_lists().find(record);
    if (known != derived_lists().end() && known->second.text_serial == file.text_serial &&
        known->second.line_offset == line_offset && known->second.function == record->func->key &&
        known->second.formals_count == record->formals_count &&
        known->second.listed == record->formals->text) {
        *text = known->second.text;
        return known->second.outcome;
    }
    DerivedList& list = derived_lists()[record];
    list = {file.text_serial, line_offset, record->func->key, record->formals_count,
            record->formals->text, SourceParameters::Outcome::refused, ""};
    list.outcome = derive_own_parameter_text(file, record, line_start, &list.text);
    *text = list.text;
    return list.outcome;
}

}  // namespace

bool own_parameter_text(EditedFile& file, const DeclRecord* record, const char* line_start,
                        std::string* text) {
    std::string derived;
    if (own_parameter_outcome(file, record, line_start, &derived) !=
        SourceParameters::Outcome::derived)
        return false;
    *text = std::move(derived);
    return true;
}

bool definition_converts(EditedFile& file, const DeclRecord* record, const char* line_start) {
    std::string text;
    return own_parameter_outcome(file, record, line_start, &text) !=
           SourceParameters::Outcome::refused;
}
