#include "ansify/definition_conversion.h"

#include <cstring>
#include <string>

#include "ansify/declaration_conversion.h"
#include "support/diagnostics.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "editing/output.h"
#include "support/paths.h"
#include "listing/records.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "support/text.h"

// Steps back from position, never reaching clean_mark.
static const char* step_back(const char* position) {
    expect_sane(position - 1 > clean_mark, position);
    return position - 1;
}

const char* find_header_close(const char* line_start) {
    const char* p = end_of_line(line_start) - 1;
    expect_sane(p > clean_mark, p);
    for (;;) {
        while (*p != ')') p = step_back(p);
        const char* next = skip_blanks_after(p);
        if (*next == '{' || is_letter(*next)) return p;
        p = step_back(p);
    }
}

// The '(' matching the ')' at close, found walking back no further than
// clean_mark.
static const char* match_open_after_mark(const char* close) {
    int depth = 1;
    const char* p = close;
    for (;;) {
        p = step_back(p);
        if (*p == ')') {
            depth++;
        } else if (*p == '(' && --depth == 0) {
            return p;
        }
    }
}

HeaderLists locate_header_lists(const char* close, int count) {
    expect_sane(count >= 1, close);
    // The lists from right to left; a function returning a pointer to a
    // function reads (*name(list1))(list2), blanks allowed only before list2.
    HeaderLists header;
    for (;;) {
        const char* open = match_open_after_mark(close);
        header.lists.insert(header.lists.begin(), {open, close});
        if (static_cast<int>(header.lists.size()) == count) break;
        const char* p = step_back(open);
        while (is_white_space(*p)) p = step_back(p);
        expect_sane(*p == ')', p);
        p = step_back(p);
        expect_sane(*p == ')', p);
        close = p;
    }

    const char* p = step_back(header.lists.front().first);
    while (is_white_space(*p)) p = step_back(p);
    const char* ident_end = p + 1;
    // The name may start right after the mark (at the start of the file):
    // the character before it is looked at, never copied.
    while (is_ident_char(*p)) {
        expect_sane(p - 1 >= clean_mark, p);
        p--;
    }
    const char* ident = p + 1;
    expect_sane(ident < ident_end, ident_end);
    header.name = std::string_view(ident, ident_end - ident);
    return header;
}

int rewrite_header_lists(const char* close, int count, const DeclRecord* record) {
    const char* name = record->func->key;
    HeaderLists header = locate_header_lists(close, count);
    if (header.name != name) {
        report("%s: %d: warning: found `%s' but expected `%s'\n",
               shorten_name(record->file->entry->key), line_number_at(header.name.data()),
               std::string(header.name).c_str(), name);
        return 1;
    }

    const FormalsList* formals = record->formals;
    for (const auto& [open, list_close] : header.lists) {
        expect_sane(formals != nullptr, open);
        replace_list_contents(open, list_close, formals->text);
        formals = formals->next;
    }
    return 0;
}

// Emits what takes the place of the old parameter declarations strictly
// between the header's end and the body's '{'.
static void replace_parameter_declarations(const char* header_close, const char* body_open) {
    const char* from = header_close + 1;
    // Declarations end in ';'. Anything else before the '{' (a structure
    // declared in a parameter declaration, whose '{' this is) cannot be
    // dropped.
    const char* last = body_open - 1;
    while (last >= from && is_white_space(*last)) last--;
    expect_sane(last < from || *last == ';', last);
    const char* newline = nullptr;
    for (const char* p = body_open - 1; p >= from && !newline; p--)
        if (*p == '\n') newline = p;
    if (!holds_only_code(from, body_open)) {
        emit_comments_of(from, body_open);
    } else if (newline) {
        // The brace keeps the indentation of its line.
        emit_text(line_break_at(newline));
        const char* indent_end = newline + 1;
        while (*indent_end == ' ' || *indent_end == '\t') indent_end++;
        emit_bytes(orig_begin + (newline + 1 - clean_begin), indent_end - newline - 1);
    } else {
        emit_text(" ");
    }
}

void convert_definition(const DeclRecord* record, const char* line_start) {
    const char* name = record->func->key;
    run_conversion("%s: definition of function `%s' not converted\n", name, [&] {
        const char* close = find_header_close(line_start);
        if (has_varargs_marker(record->text)) {
            if (!opt_quiet)
                report("%s: %d: warning: definition of %s not converted\n",
                       shorten_name(record->file->entry->key), line_number_at(close), "varargs");
            emit_through(close);
            return true;
        }
        if (rewrite_header_lists(close, record->formals_count, record) != 0) return false;
        emit_through(close);
        const char* body_open = close;
        do {
            body_open++;
            expect_sane(body_open < clean_end);
        } while (*body_open != '{');
        replace_parameter_declarations(close, body_open);
        clean_mark = body_open - 1;
        return true;
    });
}
