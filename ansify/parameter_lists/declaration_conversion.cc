#include "ansify/parameter_lists/declaration_conversion.h"

#include <string>
#include <string_view>

#include "ansify/modern_c/declared_type.h"
#include "ansify/parameter_lists/listed_text.h"
#include "ansify/parameter_lists/parameter_spelling.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

// Indexes the identifiers followed by '(' on the line that starts at
// line_start.
static void index_line(EditedFile& file, DeclaredNameIndex& index, const char* line_start) {
    index.file = &file;
    index.text = file.clean_begin;
    index.line_start = line_start;
    index.opens.clear();
    const char* line_end = end_of_line(file, line_start);
    // The character before the line is looked at, never taken.
    for (const char* p = line_start; p < line_end; p++) {
        if (!is_ident_char(*p) || (p > file.clean_begin && is_ident_char(p[-1]))) continue;
        const char* end = p;
        while (is_ident_char(*end)) end++;
        const char* after = end;
        while (after < file.clean_end && is_white_space(*after)) after++;
        if (!is_digit(*p) && *after == '(') index.opens[std::string_view(p, end - p)].push_back({p, after});
        p = end - 1;
    }
}

const char* find_declared_open(EditedFile& file, DeclaredNameIndex& index,
                               const char* line_start, std::string_view name) {
    if (index.file != &file || index.text != file.clean_begin || index.line_start != line_start)
        index_line(file, index, line_start);
    auto found = index.opens.find(name);
    if (found == index.opens.end()) return nullptr;
    const char* open = nullptr;
    for (const auto& [at, after] : found->second) {
        // Text already edited belongs to another declaration.
        if (at <= file.last_edited()) continue;
        if (open) return nullptr;
        open = after;
    }
    return open;
}

// The '(' of the declaration of name on the line that starts at line_start.
// Gives up when there is none, or more than one: a call or a second
// declarator there could be taken for the declaration, and the declaration
// the compiler listed may well stand on another line, made by a macro.
static const char* find_declared_name(EditedFile& file, DeclaredNameIndex& index,
                                      const char* line_start, std::string_view name) {
    const char* open = find_declared_open(file, index, line_start, name);
    file.expect_sane(open != nullptr, line_start);
    return open;
}

// The scan and the edits, under the recovery point of convert_declaration.
static void fill_lists(EditedFile& file, const DeclRecord* record, const char* line_start,
                       const std::string* first_list, DeclaredNameIndex& index,
                       const char* return_type) {
    const char* name = record->func->key;
    const char* open = find_declared_name(file, index, line_start, name);
    const char* name_end = open;
    while (is_white_space(name_end[-1])) name_end--;
    write_return_type(file,
                      read_declared_type(file.clean_begin, file.clean_end,
                                         name_end - std::string_view(name).size(),
                                         file.typeless_macros),
                      return_type);
    const FormalsList* formals = record->definition->formals;
    const std::string* text = first_list;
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
        // `register' belongs to the definition: a prototype leaves it out.
        replace_list_contents(file, open, close, text ? *text : without_register(writable_list_text(formals->text)));
        text = nullptr;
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

void convert_declaration(EditedFile& file, const DeclRecord* record, const char* line_start,
                         const std::string* first_list, DeclaredNameIndex* index,
                         const char* return_type) {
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
            // The definition's own text was checked for this place already.
            if (!(f == definition->formals && first_list) && !free_of_macros(file, f->text, record))
                return false;
        DeclaredNameIndex own;
        fill_lists(file, record, line_start, first_list, index ? *index : own, return_type);
        return true;
    });
}
