#include "ansify/implicit_declarations.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ansify/definition_header.h"
#include "ansify/listed_text.h"
#include "editing/block_brace.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"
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
static void expect_no_open_conditional(EditedFile& file, const char* start, const char* first) {
    const char* text = file.text.data();
    const char* end = text + file.offset_of(first);
    int depth = 0;
    for (const char* p = text + file.offset_of(start); p < end;) {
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
                file.expect_sane(depth > 0, first);
            }
        }
        p = line_end + 1;
    }
    file.expect_sane(depth == 0, first);
}

// The position before which the block of global declarations goes: the
// first token after the last ';' before the header of definition, whose
// line starts at line_start, or the file's first token when no ';' is there.
static const char* global_insertion_point(EditedFile& file, const DeclRecord* definition,
                                          const char* line_start) {
    const char* header_close = find_header_close(file, line_start);
    // The rightmost ')' before a '{' or a letter may also close a loop's
    // head or a condition in a body on the header's line.
    HeaderLists header = locate_header_lists(file, header_close, definition->formals_count);
    file.expect_sane(header.name == definition->func->key, header.name.data());
    const char* start = file.clean_begin;
    for (const char* p = header_close - 1; p >= file.clean_begin; p--) {
        file.expect_sane(p > file.last_edited(), p);
        if (*p == ';') {
            start = p + 1;
            break;
        }
        // A brace there belongs to a structure declared in the return type,
        // whose members' ';' is not the end of a declaration.
        file.expect_sane(*p != '{' && *p != '}', p);
    }
    const char* first = start;
    while (is_white_space(*first)) {
        first++;
        file.expect_sane(first < file.clean_end);
    }
    expect_no_open_conditional(file, start, first);
    return first;
}

// The line break the file uses: the one of its first line.
static const char* file_line_break(const EditedFile& file) {
    const void* newline = memchr(file.clean_begin, '\n', file.clean_end + 1 - file.clean_begin);
    return line_break_at(file, static_cast<const char*>(newline));
}

// The declarations of source's implicitly declared functions that have a
// link, once per linked record, each after a line break, and a blank line
// after them; empty when there are none.
static std::string global_block(const EditedFile& file, SourceFile* source,
                                const char* line_break) {
    std::string block;
    for (DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition || r->definition->emitted) continue;
        std::string text = inserted_text(r);
        r->definition->emitted = true;
        if (!free_of_macros(file, text.c_str(), r)) {
            note("global declaration for function `%s' not inserted\n", r->func->key);
            continue;
        }
        block += line_break;
        block += text;
    }
    if (!block.empty()) {
        block += line_break;
        block += line_break;
    }
    for (DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->definition) r->definition->emitted = false;
    return block;
}

// Puts the declaration text behind the '{' at brace, which opens a block.
static void place_local_declaration(EditedFile& file, const char* brace, const std::string& text) {
    // The white space after the brace, through last_blank, stays; the
    // declaration follows, then the part of that white space from its last
    // newline on (all of it when it has none), from the clean copy, so that
    // the next token keeps its line and indentation.
    const char* last_blank = file.skip_blanks_after(brace) - 1;
    // A declaration of another function on the brace's line may have been
    // converted already, past the place this one goes.
    file.expect_sane(last_blank >= file.last_edited(), brace);
    // The clean copy blanks preprocessing lines: put before the next token,
    // the declaration could land inside an #ifdef or an #if 0 that follows
    // the brace. It goes right behind the brace instead.
    for (const char* p = brace + 1; p <= last_blank; p++) {
        if (!starts_directive(file, p)) continue;
        file.expect_sane(brace >= file.last_edited(), brace);
        file.insert(brace + 1, " " + text);
        return;
    }
    const char* indent = brace + 1;
    for (const char* p = last_blank; p > brace; p--) {
        if (*p == '\n') {
            // The declaration's line ends as the brace's does.
            indent = p > brace + 1 && p[-1] == '\r' ? p - 1 : p;
            break;
        }
    }
    file.insert(last_blank + 1, text + std::string(indent, last_blank + 1 - indent));
}

void insert_local_declaration(EditedFile& file, const DeclRecord* record, const char* line_start,
                              const AnsifySettings& settings) {
    if (!settings.local) return;
    const char* name = record->func->key;
    run_conversion(file, "local declaration for function `%s' not inserted\n", name, [&] {
        std::string text = inserted_text(record);
        if (!free_of_macros(file, text.c_str(), record)) return false;
        const char* brace = line_start;
        while (*brace != '{' && *brace != '\n') {
            brace++;
            file.expect_sane(brace < file.clean_end);
        }
        if (*brace == '\n') {
            // The call came from a macro's expansion: its block is elsewhere.
            warning_at(record->file->entry->key, record->line,
                       "\ncan't add declaration of `%s' into macro call\n", name);
            return true;
        }
        // The first brace of the line may open an initializer or a compound
        // literal when the call came from a macro's expansion.
        std::string_view clean(file.clean_begin, file.clean_end - file.clean_begin);
        file.expect_sane(opens_block(clean, brace - file.clean_begin), brace);
        place_local_declaration(file, brace, text);
        return true;
    });
}

void insert_global_declarations(EditedFile& file, const DeclRecord* first_definition,
                                const char* line_start) {
    SourceFile* source = first_definition->file;
    const char* shown_name = shorten_name(source->entry->key);
    // With nothing to insert there is nothing to report either.
    bool any = false;
    for (DeclRecord* r = source->decls; r; r = r->next_in_file)
        any = any || (r->is_implicit && r->definition && !r->definition->emitted);
    if (!any) {
        // The empty insertion still bounds later walks back, silently.
        bool quiet = is_quiet();
        set_quiet(true);
        file.pending.clear();
        if (recovery_point(file, [&] {
                file.insert(global_insertion_point(file, first_definition, line_start), "");
            }))
            file.edits.merge(std::move(file.pending));
        file.pending.clear();
        set_quiet(quiet);
        return;
    }
    run_conversion(file, "global declarations for file `%s' not inserted\n", shown_name, [&] {
        const char* point = global_insertion_point(file, first_definition, line_start);
        // Inserted even when empty: the text before point counts as dealt
        // with from now on.
        file.insert(point, global_block(file, source, file_line_break(file)));
        return true;
    });
}
