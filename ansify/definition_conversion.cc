#include "ansify/definition_conversion.h"

#include <string>

#include "ansify/definition_header.h"
#include "ansify/listed_text.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

bool rewrite_header_lists(EditedFile& file, const char* close, int count,
                          const DeclRecord* record) {
    const char* name = record->func->key;
    HeaderLists header = locate_header_lists(file, close, count);
    if (header.name != name) {
        loud_warning_at(shorten_name(record->file->entry->key),
                        file.line_number_at(header.name.data()), "found `%s' but expected `%s'\n",
                        std::string(header.name).c_str(), name);
        return false;
    }

    const FormalsList* formals = record->formals;
    for (const ParamList& list : header.lists) {
        file.expect_sane(formals != nullptr, list.open);
        replace_list_contents(file, list.open, list.close, formals->text);
        formals = formals->next;
    }
    return true;
}

// What takes the place of the old parameter declarations strictly between
// the header's end and the body's '{'.
static std::string parameter_declarations_replacement(EditedFile& file, const char* header_close,
                                                      const char* body_open) {
    const char* from = header_close + 1;
    // Declarations end in ';'. Anything else before the '{' (a structure
    // declared in a parameter declaration, whose '{' this is) cannot be
    // dropped.
    const char* last = body_open - 1;
    while (last >= from && is_white_space(*last)) last--;
    file.expect_sane(last < from || *last == ';', last);
    const char* newline = nullptr;
    for (const char* p = body_open - 1; p >= from && !newline; p--)
        if (*p == '\n') newline = p;
    if (!holds_only_code(file, from, body_open)) return comments_of(file, from, body_open);
    if (!newline) return " ";
    // The brace keeps the indentation of its line.
    const char* indent_end = newline + 1;
    while (*indent_end == ' ' || *indent_end == '\t') indent_end++;
    return line_break_at(file, newline) +
           file.text.substr(file.offset_of(newline + 1), indent_end - newline - 1);
}

void convert_definition(EditedFile& file, const DeclRecord* record, const char* line_start) {
    const char* name = record->func->key;
    run_conversion(file, "definition of function `%s' not converted\n", name, [&] {
        const char* close = find_header_close(file, line_start);
        if (has_varargs_marker(record->text)) {
            warning_at(shorten_name(record->file->entry->key), file.line_number_at(close),
                       "definition of %s not converted\n", "varargs");
            // The header counts as dealt with, as a converted one would: an
            // edit that keeps its ')' holds later walks back behind it.
            file.replace(close, close + 1, ")");
            return true;
        }
        if (!rewrite_header_lists(file, close, record->formals_count, record)) return false;
        const char* body_open = close;
        do {
            body_open++;
            file.expect_sane(body_open < file.clean_end);
        } while (*body_open != '{');
        file.replace(close + 1, body_open,
                     parameter_declarations_replacement(file, close, body_open));
        return true;
    });
}
