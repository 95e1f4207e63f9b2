#include "ansify/declaration_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editing/defined_macros.h"
#include "support/diagnostics.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "editing/output.h"
#include "support/paths.h"
#include "listing/records.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "support/text.h"

bool has_varargs_marker(const char* text) {
    const size_t length = strlen(varargs_marker);
    for (const char* at = strstr(text, varargs_marker); at; at = strstr(at + 1, varargs_marker)) {
        bool joined_before = at > text && is_ident_char(at[-1]);
        if (!joined_before && !is_ident_char(at[length])) return true;
    }
    return false;
}

// The '(' after the one occurrence of name, as a whole identifier followed
// by a parenthesis, on the line that starts at line_start, behind
// clean_mark. Gives up when there is none, or more than one: a call or a
// second declarator there could be taken for the declaration, and the
// declaration the compiler listed may well stand on another line, made by a
// macro.
static const char* find_declared_name(const char* line_start, const char* name) {
    const size_t length = strlen(name);
    const char* line_end = end_of_line(line_start);
    const char* open = nullptr;
    for (const char* p = std::max(line_start, clean_mark + 1); p < line_end;) {
        if (!is_ident_char(*p)) {
            p++;
            continue;
        }
        const char* ident = p;
        while (is_ident_char(*p)) p++;
        // The character before the line, or before the mark, is looked at,
        // never copied.
        if (static_cast<size_t>(p - ident) != length || memcmp(ident, name, length) != 0 ||
            is_ident_char(ident[-1]))
            continue;
        const char* after = skip_blanks_after(p - 1);
        if (*after != '(') continue;
        expect_sane(open == nullptr, ident);
        open = after;
    }
    expect_sane(open != nullptr, line_start);
    return open;
}

// The ')' that closes the list opened at open, found walking forward.
static const char* match_close_paren(const char* open) {
    int depth = 1;
    const char* p = open;
    for (;;) {
        p++;
        expect_sane(p < clean_end);
        if (*p == '(') {
            depth++;
        } else if (*p == ')' && --depth == 0) {
            return p;
        }
    }
}

bool free_of_macros(const char* text, const DeclRecord* record) {
    std::string_view macro = first_defined_macro(text);
    if (macro.empty()) return true;
    if (!opt_quiet)
        report("%s: %d: warning: `%s' is a macro in this file\n",
               shorten_name(record->file->entry->key), record->line, std::string(macro).c_str());
    return false;
}

// The scan and the edit, under the recovery point of convert_declaration.
static void fill_lists(const DeclRecord* record, const char* line_start) {
    const char* name = record->func->key;
    const char* open = find_declared_name(line_start, name);
    const FormalsList* formals = record->definition->formals;
    for (;;) {
        const char* close = match_close_paren(open);
        if (!formals) {
            if (!opt_quiet)
                report("%s: warning: too many parameter lists in declaration of `%s'\n",
                       program_name, name);
            give_up_confused(close);
        }
        // The lists of an old-style declaration hold nothing but comments:
        // anything else is a call's arguments or a definition's names.
        for (const char* p = open + 1; p < close; p++) expect_sane(is_white_space(*p), p);
        replace_list_contents(open, close, formals->text);
        formals = formals->next;
        // A function returning a pointer to a function, (*f())(), has its
        // next list behind a doubled closing parenthesis.
        const char* after = skip_blanks_after(close);
        const char* next = *after == ')' ? skip_blanks_after(after) : nullptr;
        if (next && *next == '(') {
            open = next;
            continue;
        }
        if (formals) {
            if (!opt_quiet)
                report("\n%s: warning: too few parameter lists in declaration of `%s'\n",
                       program_name, name);
            give_up_confused(next ? next : open);
        }
        return;
    }
}

void convert_declaration(const DeclRecord* record, const char* line_start) {
    const DeclRecord* definition = record->definition;
    if (!definition) return;
    if (has_varargs_marker(definition->text)) {
        if (!opt_quiet)
            report("%s: %d: warning: varargs function declaration not converted\n",
                   shorten_name(record->file->entry->key), record->line);
        return;
    }
    run_conversion("%s: declaration of function `%s' not converted\n", record->func->key, [&] {
        for (const FormalsList* f = definition->formals; f; f = f->next)
            if (!free_of_macros(f->text, record)) return false;
        fill_lists(record, line_start);
        return true;
    });
}
