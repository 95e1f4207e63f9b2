#include "ansify/implicit_declarations.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ansify/declaration_scope.h"
#include "ansify/definition_header.h"
#include "ansify/listed_text.h"
#include "editing/block_brace.h"
#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/c_declaration.h"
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

// True when text, to be inserted before point for the implicit record, can
// compile there: no identifier of it is a macro of the file or reserved, and
// every typedef name it uses is declared before point. Adds to tags the tags
// it names that are declared neither there nor by an earlier insertion.
// Otherwise warns, naming the cause, and returns false.
static bool fits_at(EditedFile& file, const char* point, const DeclRecord* record,
                    const std::string& text, const InsertionContext& context,
                    std::vector<std::string>& tags) {
    if (!free_of_macros(file, text.c_str(), record)) return false;
    const char* name = record->func->key;
    int line = file.line_number_at(point);
    for (const DeclarationToken& token : declaration_tokens(text)) {
        std::string word(token.in(text));
        if (token.is_word && is_reserved_identifier(word) && !is_declaration_keyword(word)) {
            warning_at(file.shown_name, line, "declaration of `%s' names reserved identifier `%s'\n",
                       name, word.c_str());
            return false;
        }
    }
    NeededNames needed = names_needed(text);
    std::vector<std::string> headers = included_headers(file, point);
    for (const std::string& type : needed.typedef_names) {
        if (type_name_declared_before(file, point, type, headers, *context.declarations)) continue;
        warning_at(file.shown_name, line,
                   "declaration of `%s' needs type `%s', which is not declared here\n", name,
                   type.c_str());
        return false;
    }
    for (const std::string& tag : needed.tags) {
        const std::vector<std::string>& declared = context.file_scope_tags;
        if (std::find(declared.begin(), declared.end(), tag) != declared.end() ||
            std::find(tags.begin(), tags.end(), tag) != tags.end() ||
            tag_declared_before(file, point, tag, headers, *context.declarations))
            continue;
        tags.push_back(tag);
    }
    return true;
}

// The text put before the file's first definition, at point: a declaration
// of each tag in tags, then the declarations (each line after a line
// break), then a blank line; empty when there are none. Declarations that
// cannot go there are reported and left out; the tags they name are not
// added. Under -l alone only the tags that local declarations need.
static std::string global_block(EditedFile& file, SourceFile* source, const char* point,
                                const char* line_break, InsertionContext& context,
                                std::vector<std::string>& tags) {
    std::string declarations;
    for (DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition || r->definition->emitted) continue;
        std::string text = inserted_text(r);
        r->definition->emitted = true;
        if (!context.settings.global) {
            // The local declarations' own places are checked when they go in.
            for (const std::string& tag : names_needed(text).tags)
                if (std::find(tags.begin(), tags.end(), tag) == tags.end() &&
                    !tag_declared_before(file, point, tag, included_headers(file, point),
                                         *context.declarations))
                    tags.push_back(tag);
            continue;
        }
        if (!fits_at(file, point, r, text, context, tags)) {
            note("global declaration for function `%s' not inserted\n", r->func->key);
            continue;
        }
        declarations += line_break;
        declarations += text;
    }
    for (DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->definition) r->definition->emitted = false;
    std::string block;
    for (const std::string& tag : tags) block += line_break + tag + ";";
    block += declarations;
    if (!block.empty()) {
        block += line_break;
        block += line_break;
    }
    return block;
}

// True when source calls a function it does not declare, whose declaration
// is known: the only thing the global block is made of.
static bool has_implicit_calls(const SourceFile* source) {
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->is_implicit && r->definition) return true;
    return false;
}

void insert_global_declarations(EditedFile& file, const DeclRecord* first_definition,
                                const char* line_start, InsertionContext& context) {
    SourceFile* source = first_definition->file;
    context.file = source;
    context.file_scope_tags.clear();
    context.body_first_line = context.body_last_line = 0;
    if (!context.settings.global && !context.settings.local) return;
    // With nothing to insert the file is edited as without -g or -l, and a
    // place that cannot be found is no refusal.
    if (!has_implicit_calls(source)) return;
    const char* shown_name = shorten_name(source->entry->key);
    std::vector<std::string> tags;
    bool inserted = run_conversion(file, "global declarations for file `%s' not inserted\n", shown_name, [&] {
        file.begin_global_insertion(source);
        const char* point = global_insertion_point(file, first_definition, line_start);
        std::string block = global_block(file, source, point, file_line_break(file), context, tags);
        // Under -g the block goes in even when empty: the text before point
        // counts as dealt with from now on.
        if (context.settings.global || !block.empty()) file.insert(point, block);
        return true;
    });
    if (inserted) context.file_scope_tags = tags;
}

// The '{' that opens the body of the definition whose line starts at
// line_start: the first one outside parentheses from there on. Gives up
// when something other than a header's or parameter declarations' text
// comes first.
static const char* body_brace(EditedFile& file, const char* line_start) {
    int depth = 0;
    for (const char* p = line_start;; p++) {
        file.expect_sane(p < file.clean_end && *p != '}' && *p != '=', p);
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        if (*p != '{' || depth != 0) continue;
        std::string_view clean(file.clean_begin, file.clean_end - file.clean_begin);
        file.expect_sane(opens_block(clean, p - file.clean_begin), p);
        return p;
    }
}

// The '}' that closes the block opened at open.
static const char* block_close(EditedFile& file, const char* open) {
    int depth = 0;
    for (const char* p = open;; p++) {
        file.expect_sane(p < file.clean_end, open);
        if (*p == '{') depth++;
        if (*p == '}' && --depth == 0) return p;
    }
}

// True when the clean copy between open and close calls name: the name as a
// whole identifier followed by '(', not a member selected by '.' or "->".
static bool calls_by_name(const char* open, const char* close, std::string_view name) {
    std::string_view body(open, close - open);
    for (size_t at = body.find(name); at != std::string_view::npos; at = body.find(name, at + 1)) {
        size_t end = at + name.size();
        if (is_ident_char(body[at - 1]) || (end < body.size() && is_ident_char(body[end]))) continue;
        size_t next = end;
        while (next < body.size() && is_white_space(body[next])) next++;
        if (next == body.size() || body[next] != '(') continue;
        size_t before = at;
        while (before > 0 && is_white_space(body[before - 1])) before--;
        if (body[before - 1] == '.' || (body[before - 1] == '>' && body[before - 2] == '-')) continue;
        return true;
    }
    return false;
}

// The implicit records of the file that local declarations serve, one per
// function, leaving out the functions defined in the file before line.
static std::vector<const DeclRecord*> implicit_calls(const SourceFile* source, int line) {
    std::vector<const DeclRecord*> calls;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition) continue;
        const DeclRecord* linked = r->definition;
        if (linked->file == source && linked->is_definition && linked->line < line) continue;
        bool seen = false;
        for (const DeclRecord* c : calls) seen = seen || c->func == r->func;
        if (!seen) calls.push_back(r);
    }
    return calls;
}

// Declares the function of the implicit record at the start of the block
// opened at open.
static void declare_in_block(EditedFile& file, const char* open, const DeclRecord* record,
                             const InsertionContext& context) {
    const char* name = record->func->key;
    run_conversion(file, "local declaration for function `%s' not inserted\n", name, [&] {
        file.begin_insertion(name);
        std::string text = inserted_text(record);
        std::vector<std::string> tags;
        if (!fits_at(file, open, record, text, context, tags)) return false;
        if (!tags.empty()) {
            warning_at(file.shown_name, file.line_number_at(open),
                       "declaration of `%s' needs `%s' declared at file scope first\n", name,
                       tags.front().c_str());
            return false;
        }
        place_local_declaration(file, open, text);
        return true;
    });
}

void insert_local_declarations(EditedFile& file, const DeclRecord* definition,
                               const char* line_start, InsertionContext& context) {
    if (!context.settings.local) return;
    if (context.file != definition->file) {
        context.file = definition->file;
        context.file_scope_tags.clear();
    }
    std::vector<const DeclRecord*> calls = implicit_calls(definition->file, definition->line);
    if (calls.empty()) return;
    const char* open = nullptr;
    const char* close = nullptr;
    if (!recovery_point(file, [&] {
            open = body_brace(file, line_start);
            close = block_close(file, open);
        })) {
        note("local declarations in function `%s' not inserted\n", definition->func->key);
        return;
    }
    int first_line = file.line_number_at(open);
    int last_line = file.line_number_at(close);
    context.body_first_line = first_line;
    context.body_last_line = last_line;
    for (const DeclRecord* r : calls) {
        bool first_call_here = r->line >= first_line && r->line <= last_line;
        if (first_call_here || (r->line < first_line && calls_by_name(open, close, r->func->key)))
            declare_in_block(file, open, r, context);
    }
}

void report_uncovered_call(EditedFile& file, const DeclRecord* record,
                           const InsertionContext& context) {
    if (!context.settings.local || !record->definition) return;
    if (context.file == record->file && record->line >= context.body_first_line &&
        record->line <= context.body_last_line)
        return;
    // A definition on the call's line may come after it in the walk.
    for (const DeclRecord* r = record->file->decls; r; r = r->next_in_file)
        if (r->is_definition && r->line == record->line) return;
    warning_at(file.shown_name, record->line, "call of `%s' lies in no function body found\n",
               record->func->key);
    note("local declaration for function `%s' not inserted\n", record->func->key);
}
