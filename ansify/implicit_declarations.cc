#include "ansify/implicit_declarations.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ansify/declaration_conversion.h"
#include "ansify/definition_conversion.h"
#include "editing/block_brace.h"
#include "support/diagnostics.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "editing/output.h"
#include "support/paths.h"
#include "listing/records.h"
#include "editing/scanning.h"
#include "run/settings.h"
#include "support/text.h"

std::string inserted_text(const DeclRecord* record) {
    const DeclRecord* definition = record->definition;
    const char* text = definition->text;
    // The text starts "extern " or "static ".
    if (text[0] == 'e' && definition->file == record->file) text += 7;
    return text;
}

// Gives up when a preprocessing conditional stands open at first, opened
// after start or continued there by an #else or #elif: the first token
// may then be one that is never compiled (#if 0), and a block put before
// it is lost or holds only in some configurations.
static void expect_no_open_conditional(const char* start, const char* first) {
    const char* end = orig_begin + (first - clean_begin);
    int depth = 0;
    for (const char* p = orig_begin + (start - clean_begin); p < end;) {
        const void* newline = memchr(p, '\n', end - p);
        const char* line_end = newline ? static_cast<const char*>(newline) : end;
        while (p < line_end && (*p == ' ' || *p == '\t')) p++;
        if (p < line_end && *p == '#') {
            p++;
            while (p < line_end && (*p == ' ' || *p == '\t')) p++;
            const char* word = p;
            while (p < line_end && is_ident_char(*p)) p++;
            std::string_view directive(word, p - word);
            if (directive.starts_with("if")) {
                depth++;
            } else if (directive == "endif") {
                // The end of a conditional opened before start.
                if (depth > 0) depth--;
            } else if (directive == "else" || directive == "elif") {
                expect_sane(depth > 0, first);
            }
        }
        p = line_end + 1;
    }
    expect_sane(depth == 0, first);
}

// The position before which the block of global declarations goes: the
// first token after the last ';' before the header of definition, whose
// line starts at line_start, or the file's first token when no ';' is there.
static const char* global_insertion_point(const DeclRecord* definition, const char* line_start) {
    const char* header_close = find_header_close(line_start);
    // The rightmost ')' before a '{' or a letter may also close a loop's
    // head or a condition in a body on the header's line.
    HeaderLists header = locate_header_lists(header_close, definition->formals_count);
    expect_sane(header.name == definition->func->key, header.name.data());
    const char* start = clean_begin;
    for (const char* p = header_close - 1; p >= clean_begin; p--) {
        expect_sane(p > clean_mark, p);
        if (*p == ';') {
            start = p + 1;
            break;
        }
        // A brace there belongs to a structure declared in the return type,
        // whose members' ';' is not the end of a declaration.
        expect_sane(*p != '{' && *p != '}', p);
    }
    const char* first = start;
    while (is_white_space(*first)) {
        first++;
        expect_sane(first < clean_end);
    }
    expect_no_open_conditional(start, first);
    return first;
}

// The line break the file uses: the one of its first line.
static const char* file_line_break() {
    const void* newline = memchr(clean_begin, '\n', clean_end + 1 - clean_begin);
    return line_break_at(static_cast<const char*>(newline));
}

// Emits, each after a line break, the declarations of file's implicitly
// declared functions that have a link, once per linked record, and a blank
// line after them.
static void emit_global_block(SourceFile* file, const char* line_break) {
    bool emitted_any = false;
    for (DeclRecord* r = file->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition || r->definition->emitted) continue;
        std::string text = inserted_text(r);
        if (!free_of_macros(text.c_str(), r)) {
            report("%s: global declaration for function `%s' not inserted\n", program_name,
                   r->func->key);
            r->definition->emitted = 1;
            continue;
        }
        emit_text(line_break);
        emit_text(text.c_str());
        r->definition->emitted = 1;
        emitted_any = true;
    }
    if (emitted_any) {
        emit_text(line_break);
        emit_text(line_break);
    }
    for (DeclRecord* r = file->decls; r; r = r->next_in_file)
        if (r->definition) r->definition->emitted = 0;
}

void insert_local_declaration(const DeclRecord* record, const char* line_start) {
    if (!opt_local) return;
    const char* name = record->func->key;
    run_conversion("%s: local declaration for function `%s' not inserted\n", name, [&] {
        std::string text = inserted_text(record);
        if (!free_of_macros(text.c_str(), record)) return false;
        const char* brace = line_start;
        while (*brace != '{' && *brace != '\n') {
            brace++;
            expect_sane(brace < clean_end);
        }
        if (*brace == '\n') {
            // The call came from a macro's expansion: its block is elsewhere.
            if (!opt_quiet)
                report("\n%s: %d: warning: can't add declaration of `%s' into macro call\n",
                       record->file->entry->key, record->line, name);
            return true;
        }
        // The first brace of the line may open an initializer or a compound
        // literal when the call came from a macro's expansion.
        std::string_view clean(clean_begin, clean_end - clean_begin);
        expect_sane(opens_block(clean, brace - clean_begin), brace);
        // The white space after the brace, through last_blank, is copied; the
        // declaration follows, then the part of that white space from its
        // last newline on (all of it when it has none), from the clean copy,
        // so that the next token keeps its line and indentation.
        const char* last_blank = skip_blanks_after(brace) - 1;
        // A declaration of another function on the brace's line may have
        // been converted already, past the place this one goes.
        expect_sane(last_blank >= clean_mark, brace);
        // The clean copy blanks preprocessing lines: put before the next
        // token, the declaration could land inside an #ifdef or an #if 0
        // that follows the brace. It goes right behind the brace instead.
        for (const char* p = brace + 1; p <= last_blank; p++) {
            if (!starts_directive(p)) continue;
            expect_sane(brace >= clean_mark, brace);
            emit_through(brace);
            emit_text(" ");
            emit_text(text.c_str());
            return true;
        }
        const char* indent = brace + 1;
        for (const char* p = last_blank; p > brace; p--) {
            if (*p == '\n') {
                // The declaration's line ends as the brace's does.
                indent = p > brace + 1 && p[-1] == '\r' ? p - 1 : p;
                break;
            }
        }
        emit_through(last_blank);
        emit_text(text.c_str());
        emit_bytes(indent, last_blank + 1 - indent);
        return true;
    });
}

void insert_global_declarations(const DeclRecord* first_definition, const char* line_start) {
    SourceFile* file = first_definition->file;
    run_conversion("%s: global declarations for file `%s' not inserted\n",
                   shorten_name(file->entry->key), [&] {
                       emit_through(global_insertion_point(first_definition, line_start) - 1);
                       emit_global_block(file, file_line_break());
                       return true;
                   });
}
