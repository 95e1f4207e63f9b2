#include "knrify/definition_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "knrify/listing_texts.h"
#include "knrify/parameter_texts.h"
#include "knrify/prototype_needs.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/text.h"

// True for the keyword that begins an attribute.
static bool is_attribute_keyword(std::string_view word) {
    return word == "__attribute__" || word == "__attribute";
}

// The position after an attribute ("__attribute__ ((...))") that starts at
// p, or p when none does.
static const char* after_attribute(const SourceText& file, const char* p) {
    const char* end = p;
    while (is_ident_char(*end)) end++;
    if (!is_attribute_keyword(std::string_view(p, end - p))) return p;
    const char* open = skip_white_space(end, file.clean_end);
    if (open >= file.clean_end || *open != '(') return p;
    const char* close = match_close_paren(open, file.clean_end);
    return close ? close + 1 : p;
}

// The ')' of a header that the '{' at brace follows, with blanks and
// attributes between them, looking back no further than limit; null when
// there is none.
static const char* close_before_brace(const char* brace, const char* limit) {
    const char* p = brace - 1;
    for (;;) {
        while (p > limit && is_white_space(*p)) p--;
        if (p <= limit || *p != ')') return nullptr;
        // "__attribute__ ((...))": this ')' ends the attribute, not the header.
        const char* open = match_open_paren(p, limit + 1);
        const char* before = open;
        while (before && before - 1 > limit && is_white_space(before[-1])) before--;
        std::string_view word = before ? identifier_before(before, limit) : std::string_view();
        if (!is_attribute_keyword(word)) return p;
        p = word.data() - 1;
    }
}

// The '{' that the ')' at close is followed by, with blanks and attributes
// between them; null when something else follows.
static const char* brace_after_close(const SourceText& file, const char* close) {
    const char* p = close + 1;
    for (;;) {
        p = skip_white_space(p, file.clean_end);
        if (p >= file.clean_end) return nullptr;
        if (*p == '{') return p;
        const char* after = after_attribute(file, p);
        if (after == p) return nullptr;
        p = after;
    }
}

const char* locate_header_close(EditedFile& file, const char* line_start) {
    // Text already edited belongs to another declaration.
    const char* limit = file.last_edited();
    const char* from = std::max(line_start, limit + 1);
    const char* last = last_of_line(file, line_start);
    // The body's brace on the record's line, after the header: the first
    // '{' there that a ')' precedes. A call at the start of the body comes
    // after it.
    for (const char* p = from; p <= last; p++)
        if (*p == '{')
            if (const char* close = close_before_brace(p, limit)) return close;
    // The header on the record's line, its brace on a later one.
    for (const char* p = from; p <= last; p++)
        if (*p == ')' && brace_after_close(file, p)) return p;
    return nullptr;
}

// The last character before position that is not white space, looking back
// no further than limit; null when there is none.
static const char* nonblank_before(const char* position, const char* limit) {
    const char* p = position - 1;
    while (p >= limit && is_white_space(*p)) p--;
    return p >= limit ? p : nullptr;
}

bool reduce_header_lists(EditedFile& file, const char* close, const DeclRecord* record,
                         bool listing_types, std::vector<std::string>* declarations) {
    // Text already edited belongs to another declaration.
    const char* limit = file.last_edited() + 1;
    std::vector<ParamList> lists = lists_backward(close, limit, record->formals_count);
    const char* name = record->func->key;
    if (static_cast<int>(lists.size()) != record->formals_count)
        return refuse(file, close, "definition", name,
                      "its header does not end in the compiler's " +
                          std::to_string(record->formals_count) + " parameter list(s)");
    const char* open = lists.back().open;
    const char* p = nonblank_before(open, limit);
    // Text already edited may end just before the identifier, but not
    // inside it.
    std::string_view found =
        p && is_ident_char(*p) ? identifier_before(p + 1, limit - 1) : std::string_view();
    if (found.empty())
        return refuse(file, open, "definition", name, "no identifier before its parameter list");
    if (found != name)
        return refuse(file, found.data(), "definition", name,
                      "found `" + std::string(found) + "' where its name should stand");
    for (const ParamList& list : lists) {
        const char* where = list.open;
        if (const char* cause = unmovable_content(file, list, &where))
            return refuse(file, where, "definition", name, cause);
    }
    ParameterTextsRefusal refusal;
    bool taken = listing_types ? listing_texts(lists.back(), record, declarations, &refusal)
                               : parameter_texts(lists.back(), record->formal_names,
                                                 declarations, &refusal);
    if (!taken) return refuse(file, refusal.position, "definition", name, refusal.cause);

    // The comments of the old list follow the names, or stay in the emptied
    // list, with their line breaks. The lists go left to right.
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        replace_list_contents(file, list->open, list->close,
                              list->open == open ? record->formal_names : "");
    return true;
}

// The lines that go between the header and the body: one per declaration,
// each after a line break and indent, and a line break before a brace that
// stood on the header's line, so that it goes to a line of its own after
// them with the blanks that stood before it. The inserted lines end as the
// header's line does.
static std::string declaration_lines(EditedFile& file, const char* close,
                                     const std::vector<std::string>& declarations,
                                     const char* indent) {
    const char* line_break = line_break_at(file, end_of_line(file, close));
    std::string lines;
    for (const std::string& declaration : declarations) {
        lines += line_break;
        lines += indent;
        lines += declaration;
    }
    const char* p = close + 1;
    while (*p != '{' && *p != '\n') {
        p++;
        file.expect_sane(p < file.clean_end);
    }
    if (*p == '{') lines += line_break;
    return lines;
}

void unprototype_definition(EditedFile& file, DeclRecord* record, const char* line_start,
                            const DefinitionStyle& style) {
    const char* name = record->func->key;
    run_conversion(file, "definition of function `%s' not converted\n", name, [&] {
        const char* close = locate_header_close(file, line_start);
        if (!close)
            return refuse(file, line_start, "definition", name,
                          "no parameter list followed by the body's brace on its line");
        if (has_ellipsis(record->text)) {
            // Left as it is: -q keeps it, as every refusal.
            loud_warning_at(file.shown_name, file.line_number_at(close),
                            "definition of %s not converted\n", "stdarg");
            // The header counts as dealt with: later walks back stop after it.
            file.insert(close + 1, "");
            return true;
        }
        if (const char* attribute = attribute_in_statement(file, close, close))
            return refuse(file, attribute, "definition", name, attribute_cause(attribute));
        std::vector<std::string> declarations;
        if (!reduce_header_lists(file, close, record, style.listing_types, &declarations))
            return false;
        file.insert(close + 1, declaration_lines(file, close, declarations, style.indent));
        return true;
    });
}
