#include "ansify/insertions/implicit_declarations.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansify/insertions/declaration_scope.h"
#include "ansify/insertions/insertion_places.h"
#include "ansify/insertions/local_plan.h"
#include "ansify/parameter_lists/definition_header.h"
#include "ansify/parameter_lists/listed_text.h"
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

// The start of the line of the outermost preprocessing conditional that
// stands open at line_start, a line's start; null when none does.
static const char* open_conditional(const EditedFile& file, const char* line_start) {
    const char* text = file.text.data();
    const char* end = text + file.offset_of(line_start);
    std::vector<const char*> open;
    for (const char* p = text; p < end;) {
        const void* newline = memchr(p, '\n', end - p);
        const char* line_end = newline ? static_cast<const char*>(newline) : end;
        const char* at = p;
        while (at < line_end && (*at == ' ' || *at == '\t')) at++;
        if (at < line_end && *at == '#') {
            at++;
            while (at < line_end && (*at == ' ' || *at == '\t')) at++;
            std::string_view rest(at, line_end - at);
            if (rest.starts_with("if")) open.push_back(p);
            if (rest.starts_with("endif") && !open.empty()) open.pop_back();
        }
        p = line_end + 1;
    }
    return open.empty() ? nullptr : file.clean_begin + (open.front() - text);
}

// The position before which the block of global declarations goes: the
// first token after the last ';' before the header of definition, whose
// line starts at line_start, or the file's first token when no ';' is
// there; or the comment block above that token's line. A definition inside
// a preprocessing conditional has the block before the conditional, where
// every branch sees it, when only blanks stand between the end of what
// comes before and the conditional.
static const char* global_insertion_point(EditedFile& file, const DeclRecord* definition,
                                          const char* line_start) {
    if (const char* conditional = open_conditional(file, line_start)) {
        const char* start = conditional;
        while (start > file.clean_begin && is_white_space(start[-1])) start--;
        bool at_file_scope = start == file.clean_begin || start[-1] == ';' || start[-1] == '}';
        file.expect_sane(at_file_scope && start > file.last_edited(), conditional);
        return block_place(file, start, conditional);
    }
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
    return block_place(file, start, first);
}

// The line break the file uses: the one of its first line.
static const char* file_line_break(const SourceText& file) {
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

// The first identifier of text that is reserved (and no keyword), which no
// user's file may declare; empty when there is none.
static std::string reserved_identifier_in(const std::string& text) {
    for (const DeclarationToken& token : declaration_tokens(text)) {
        std::string word(token.in(text));
        if (token.is_word && is_reserved_identifier(word) && !is_declaration_keyword(word))
            return word;
    }
    return "";
}

// True when text, to be inserted before point (described by place) for
// the implicit record, can compile there: no identifier of it is a macro
// of the file or reserved, and the compiler found no fault with it there.
// Adds to tags the tags it names that are declared neither there nor by an
// earlier insertion. Otherwise warns, naming the cause, and returns false.
static bool fits_at(EditedFile& file, const char* point, const DeclRecord* record,
                    const std::string& text, const InsertionContext& context,
                    std::vector<std::string>& tags, const std::string& place) {
    if (!free_of_macros(file, text.c_str(), record)) return false;
    const char* name = record->func->key;
    int line = file.line_number_at(point);
    std::string reserved = reserved_identifier_in(text);
    if (!reserved.empty()) {
        warning_at(file.shown_name, line, "declaration of `%s' names reserved identifier `%s'\n",
                   name, reserved.c_str());
        return false;
    }
    // The compiler could not be asked; it said why.
    if (context.unchecked) return false;
    auto answer = context.answers.find({file.offset_of(point), record->definition});
    if (answer != context.answers.end() && !answer->second.fits) {
        if (answer->second.missing.empty())
            warning_at(file.shown_name, line, "declaration of `%s' does not compile %s\n", name,
                       place.c_str());
        else
            warning_at(file.shown_name, line,
                       "declaration of `%s' needs type `%s', which is not declared %s\n", name,
                       answer->second.missing.front().c_str(), place.c_str());
        return false;
    }
    std::vector<std::string> headers = included_headers(file, point);
    for (const std::string& tag : names_needed(text).tags) {
        const std::vector<std::string>& declared = context.file_scope_tags;
        if (std::find(declared.begin(), declared.end(), tag) != declared.end() ||
            std::find(tags.begin(), tags.end(), tag) != tags.end() ||
            tag_declared_before(file, point, tag, headers, *context.declarations))
            continue;
        tags.push_back(tag);
    }
    return true;
}

// The place of the global declarations, as the messages name it.
static const char global_place[] = "before the first definition";

// True when function is declared by a standard header the file includes.
static bool declared_by_header(const std::vector<const NameEntry*>& by_header,
                               const NameEntry* function) {
    return std::find(by_header.begin(), by_header.end(), function) != by_header.end();
}

// The lines of the declarations put before the file's first definition, at
// point: a declaration of each tag in tags, then those of the functions
// not in by_header. Declarations that cannot go there are reported,
// counted as refused and left out; the tags they name are not added.
// Under -l alone only the tags that local declarations need.
static std::vector<std::string> global_lines(EditedFile& file, SourceFile* source,
                                             const char* point, InsertionContext& context,
                                             const std::vector<const NameEntry*>& by_header,
                                             std::vector<std::string>& tags) {
    std::vector<std::string> declarations;
    for (DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition || r->definition->emitted) continue;
        if (declared_by_header(by_header, r->func)) continue;
        std::string text = inserted_text(r);
        r->definition->emitted = true;
        if (!context.settings.global) {
            if (!context.settings.local) continue;
            // The local declarations' own places are checked when they go in.
            for (const std::string& tag : names_needed(text).tags)
                if (std::find(tags.begin(), tags.end(), tag) == tags.end() &&
                    !tag_declared_before(file, point, tag, included_headers(file, point),
                                         *context.declarations))
                    tags.push_back(tag);
            continue;
        }
        if (!fits_at(file, point, r, text, context, tags, global_place)) {
            note("global declaration for function `%s' not inserted\n", r->func->key);
            file.refusals.push_back({r->func->key, file.line_number_at(point), EditKind::insertion});
            continue;
        }
        declarations.push_back(text);
    }
    for (DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->definition) r->definition->emitted = false;
    std::vector<std::string> lines;
    for (const std::string& tag : tags) lines.push_back(tag + ";");
    lines.insert(lines.end(), declarations.begin(), declarations.end());
    return lines;
}

// True when position starts a line.
static bool at_line_start(const SourceText& file, const char* position) {
    return position == file.clean_begin || file.text_at(position - 1) == '\n';
}

// The text of the block of lines put at point: at the start of a line, the
// lines and a blank line, after one more blank line unless one is there
// already (or blank_above says one will be); elsewhere on a line, the lines
// between line breaks, then a blank line. Empty when there are no lines.
static std::string block_text(const SourceText& file, const char* point,
                              const std::vector<std::string>& lines, const char* line_break,
                              bool blank_above) {
    if (lines.empty()) return "";
    bool line_start = at_line_start(file, point);
    std::string text;
    if (!line_start || !(blank_above || follows_blank_line(file, point))) text += line_break;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0) text += line_break;
        text += lines[i];
    }
    text += line_break;
    text += line_break;
    return text;
}

// The standard headers that declare the library functions given one
// instead of a declaration, in the order first needed, and those functions.
struct HeaderPlan {
    std::vector<std::string> headers;
    std::vector<const NameEntry*> functions;
};

// Declares the function of the implicit record by its linked record's header.
static void plan_header(HeaderPlan& plan, const DeclRecord* record) {
    const std::string header = record->definition->header;
    if (std::find(plan.headers.begin(), plan.headers.end(), header) == plan.headers.end())
        plan.headers.push_back(header);
    if (!declared_by_header(plan.functions, record->func)) plan.functions.push_back(record->func);
}

// The #include lines of the plan's headers put at place; after_include
// tells that an #include line is right above it, else they are followed
// by a blank line.
static std::string include_text(const SourceText& file, const char* place, bool after_include,
                                const HeaderPlan& plan, const char* line_break) {
    if (plan.headers.empty()) return "";
    std::string text;
    if (!at_line_start(file, place)) text += line_break;
    for (const std::string& header : plan.headers) text += "#include <" + header + ">" + line_break;
    if (!after_include) text += line_break;
    return text;
}

// The file's first token: the start of its code.
static const char* first_token(EditedFile& file) {
    const char* p = file.clean_begin;
    while (p < file.clean_end && is_white_space(*p)) p++;
    return p;
}

// The place of a local declaration, as the messages name it.
static std::string local_place(const DeclRecord* definition) {
    return std::string("at the start of `") + definition->func->key + "'";
}

// The questions for the compiler's scope check, with the implicit record
// each is asked for (null for the tags') and the offset of its place, by
// which fits_at finds the answer.
struct ScopeQuestions {
    std::vector<ScopeQuestion> questions;
    std::vector<const DeclRecord*> records;
    std::vector<size_t> places;

    void add(size_t place, size_t offset, std::string text, const DeclRecord* record) {
        questions.push_back({offset, std::move(text)});
        records.push_back(record);
        places.push_back(place);
    }
};

// Adds the questions of the local declarations of source's bodies, whose
// places are the bodies' braces. The bodies are found as
// insert_local_declarations finds them, which reports what it cannot find:
// quietly here.
static void ask_local(EditedFile& file, SourceFile* source, const HeaderPlan& plan,
                      ScopeQuestions& asked) {
    bool was_quiet = is_quiet();
    set_quiet(true);
    const char* line_start = file.clean_begin;
    int line = 1;
    for (const DeclRecord* d = source->decls; d; d = d->next_in_file) {
        if (!d->is_definition) continue;
        for (; line < d->line && line_start < file.clean_end; line_start++)
            if (*line_start == '\n') line++;
        if (line != d->line) break;
        LocalPlan local;
        if (!recovery_point(file, [&] { local = plan_local(file, d, line_start); })) continue;
        for (const DeclRecord* r : local.calls) {
            if (declared_by_header(plan.functions, r->func)) continue;
            // Placed behind the white space after the brace: the same scope.
            size_t brace = file.offset_of(local.open);
            asked.add(brace, brace + 1, inserted_text(r), r);
        }
    }
    set_quiet(was_quiet);
}

// Asks the compiler, in one compile, whether the declarations that may go
// into the file fit their places: under -g those at point (when given),
// under -l those at the start of each body. Files the answers in context
// and adds to plan the library functions that get their header instead:
// under --headers all of them, else those a declaration cannot be given
// for want of a type or because it names the library's internal names.
static void ask_about_scope(EditedFile& file, SourceFile* source, const char* point,
                            InsertionContext& context, HeaderPlan& plan) {
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->is_implicit && r->definition && r->definition->header &&
            (context.settings.headers || !reserved_identifier_in(inserted_text(r)).empty()))
            plan_header(plan, r);
    ScopeQuestions asked;
    if (point) {
        // The tags go first, as in the block.
        std::vector<std::string> headers = included_headers(file, point);
        std::string tags;
        for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
            if (!r->is_implicit || !r->definition) continue;
            for (const std::string& tag : names_needed(inserted_text(r)).tags)
                if (!tag_declared_before(file, point, tag, headers, *context.declarations))
                    tags += tag + ";\n";
        }
        size_t place = file.offset_of(point);
        asked.add(place, place, tags, nullptr);
        for (const DeclRecord* r = source->decls; r && context.settings.global; r = r->next_in_file)
            if (r->is_implicit && r->definition && !declared_by_header(plan.functions, r->func))
                asked.add(place, place, inserted_text(r), r);
    }
    if (context.settings.local) ask_local(file, source, plan, asked);
    if (!context.compile || asked.records.size() == static_cast<size_t>(point != nullptr)) return;
    const char* path = source->entry->key;
    std::string_view text(file.text.data(), file.clean_end - file.clean_begin);
    std::optional<std::vector<ScopeAnswer>> answers = ask_compiler_about_scope(
        command_for(path, *context.compile, context.own_commands), path, text, asked.questions);
    if (!answers) {
        context.unchecked = true;
        return;
    }
    for (size_t i = 0; i < asked.records.size(); i++) {
        const DeclRecord* r = asked.records[i];
        if (!r) continue;
        const ScopeAnswer& answer = (*answers)[i];
        context.answers[{asked.places[i], r->definition}] = answer;
        if (!answer.fits && !answer.missing.empty() && r->definition->header)
            plan_header(plan, r);
    }
}

// True when source calls a function it does not declare, whose declaration
// is known: the only thing the global block is made of.
static bool has_implicit_calls(const SourceFile* source) {
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file)
        if (r->is_implicit && r->definition) return true;
    return false;
}

// Inserts the block of global declarations at point and the #include lines
// of plan's headers after the file's leading ones; tags are those the
// block declares.
static void insert_global_block(EditedFile& file, SourceFile* source, const char* point,
                                InsertionContext& context, const HeaderPlan& plan,
                                std::vector<std::string>& tags) {
    const char* line_break = file_line_break(file);
    std::vector<std::string> lines = global_lines(file, source, point, context, plan.functions, tags);
    bool after_include;
    const char* place = header_place(file, first_token(file), &after_include);
    // The comments the block goes before may be the file's first lines.
    if (place > point) {
        place = point;
        after_include = false;
    }
    std::string includes = include_text(file, place, after_include, plan, line_break);
    bool together = place == point;
    if (!together && !includes.empty()) file.insert(place, includes);
    std::string block =
        block_text(file, point, lines, line_break, together && !includes.empty() && !after_include);
    if (together) block = includes + block;
    // Under -g the block goes in even when empty: the text before point
    // counts as dealt with from now on.
    if (context.settings.global || !block.empty()) file.insert(point, block);
}

void insert_global_declarations(EditedFile& file, const DeclRecord* first_definition,
                                const char* line_start, InsertionContext& context) {
    SourceFile* source = first_definition->file;
    context.file = source;
    context.file_scope_tags.clear();
    context.answers.clear();
    context.unchecked = false;
    context.by_header.clear();
    context.body_first_line = context.body_last_line = 0;
    const AnsifySettings& settings = context.settings;
    if (!settings.global && !settings.local && !settings.headers) return;
    // With nothing to insert the file is edited as without -g or -l, and a
    // place that cannot be found is no refusal.
    if (!has_implicit_calls(source)) return;
    const char* shown_name = shorten_name(source->entry->key);
    std::vector<std::string> tags;
    HeaderPlan plan;
    bool asked = false;
    bool inserted = run_conversion(file, "global declarations for file `%s' not inserted\n", shown_name, [&] {
        file.begin_global_insertion(source);
        const char* point = global_insertion_point(file, first_definition, line_start);
        ask_about_scope(file, source, point, context, plan);
        asked = true;
        insert_global_block(file, source, point, context, plan, tags);
        return true;
    });
    // The local declarations are asked about even without a place for the
    // global ones; their functions then get no header.
    if (!asked) ask_about_scope(file, source, nullptr, context, plan);
    if (inserted) {
        context.file_scope_tags = tags;
        context.by_header = plan.functions;
    }
}

// Declares the function of the implicit record at the start of the block
// opened at open, the body of definition.
static void declare_in_block(EditedFile& file, const char* open, const DeclRecord* record,
                             const DeclRecord* definition, const InsertionContext& context) {
    const char* name = record->func->key;
    run_conversion(file, "local declaration for function `%s' not inserted\n", name, [&] {
        file.begin_insertion(name);
        std::string text = inserted_text(record);
        std::vector<std::string> tags;
        if (!fits_at(file, open, record, text, context, tags, local_place(definition)))
            return false;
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
        context.answers.clear();
        context.by_header.clear();
    }
    LocalPlan plan;
    if (!recovery_point(file, [&] { plan = plan_local(file, definition, line_start); })) {
        // The calls in the body then lie in no body found: report_uncovered_call
        // names and counts each.
        note("local declarations in function `%s' not inserted\n", definition->func->key);
        return;
    }
    if (!plan.open) return;
    context.body_first_line = file.line_number_at(plan.open);
    context.body_last_line = file.line_number_at(plan.close);
    for (const DeclRecord* r : plan.calls)
        if (!declared_by_header(context.by_header, r->func))
            declare_in_block(file, plan.open, r, definition, context);
}

void report_uncovered_call(EditedFile& file, const DeclRecord* record,
                           const InsertionContext& context) {
    if (!context.settings.local || !record->definition) return;
    if (context.file == record->file && declared_by_header(context.by_header, record->func)) return;
    if (context.file == record->file && record->line >= context.body_first_line &&
        record->line <= context.body_last_line)
        return;
    // A definition on the call's line may come after it in the walk.
    for (const DeclRecord* r = record->file->decls; r; r = r->next_in_file)
        if (r->is_definition && r->line == record->line) return;
    warning_at(file.shown_name, record->line, "call of `%s' lies in no function body found\n",
               record->func->key);
    note("local declaration for function `%s' not inserted\n", record->func->key);
    file.refusals.push_back({record->func->key, record->line, EditKind::insertion});
}
