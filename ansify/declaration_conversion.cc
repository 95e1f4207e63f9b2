#include "ansify/declaration_conversion.h"

#include <algorithm>
#include <string_view>

#include "ansify/listed_text.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

// The '(' after the one occurrence of name, as a whole identifier followed
// by a parenthesis, on the line that starts at line_start, behind the text
// already edited. Gives up when there is none, or more than one: a call or a
// second declarator there could be taken for the declaration, and the
// declaration the compiler listed may well stand on another line, made by a
// macro.
static const char* find_declared_name(EditedFile& file, const char* line_start,
                                      std::string_view name) {
    const char* line_end = end_of_line(file, line_start);
    const char* from = std::max(line_start, file.last_edited() + 1);
    const char* open = nullptr;
    // The character before the line, or before the edited text, is looked
    // at, never taken.
    for (const char* at = find_identifier(from, line_end, name); at;
         at = find_identifier(at + name.size(), line_end, name)) {
        const char* after = file.skip_blanks_after(at + name.size() - 1);
        if (*after != '(') continue;
        file.expect_sane(open == nullptr, at);
        open = after;
    }
    file.expect_sane(open != nullptr, line_start);
    return open;
}

// The scan and the edits, under the recovery point of convert_declaration.
static void fill_lists(EditedFile& file, const DeclRecord* record, const char* line_start) {
    const char* name = record->func->key;
    const char* open = find_declared_name(file, line_start, name);
    const FormalsList* formals = record->definition->formals;
    for (;;) {
        const char* close = match_close_paren(open, file.clean_end);
        file.expect_sane(close != nullptr);
        if (!formals) {
            warning("too many parameter lists in declaration of `%s'\n", name);
            file.give_up_confused(close);
        }
        // The lists of an old-style declaration hold nothing but comments:
        // anything else is a call's arguments or a definition's names.
        for (const char* p = open + 1; p < close; p++) file.expect_sane(is_white_space(*p), p);
        replace_list_contents(file, open, close, formals->text);
        formals = formals->next;
        // A function returning a pointer to a function, (*f())(), has its
        // next list behind a doubled closing parenthesis.
        const char* after = file.skip_blanks_after(close);
        const char* next = *after == ')' ? file.skip_blanks_after(after) : nullptr;
        if (next && *next == '(') {
            open = next;
            continue;
        }
        if (formals) {
            warning("\ntoo few parameter lists in declaration of `%s'\n", name);
            file.give_up_confused(next ? next : open);
        }
        return;
    }
}

void convert_declaration(EditedFile& file, const DeclRecord* record, const char* line_start) {
    const DeclRecord* definition = record->definition;
    if (!definition) return;
    if (has_varargs_marker(definition->text)) {
        warning_at(shorten_name(record->file->entry->key), record->line,
                   "varargs function declaration not converted\n");
        file.record_refusal(record->func->key, record->line);
        return;
    }
    run_conversion(file, "declaration of function `%s' not converted\n", record->func->key, [&] {
        for (const FormalsList* f = definition->formals; f; f = f->next)
            if (!free_of_macros(file, f->text, record)) return false;
        fill_lists(file, record, line_start);
        return true;
    });
}
