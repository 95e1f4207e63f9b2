#include "listing/aux_line.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "listing/name_table.h"
#include "support/paths.h"
#include "run/program.h"
#include "support/record_arena.h"
#include "listing/records.h"
#include "run/settings.h"
#include "support/text.h"

char* compile_directory = nullptr;
int aux_line_number = 0;

namespace {

// Expansions the compiler writes for typedef names that the sources are
// expected to spell by the name; ended by a null row.
struct TypedefRestore {
    const char* expansion;
    const char* typedef_name;
};

const TypedefRestore typedef_restore_table[] = {
    {"struct _iobuf", "FILE"},
    {nullptr, nullptr},
};

// The line feed that ends the line starting at line. The reader has found
// one before it hands a line over, so the walk stops at the latest there.
const char* line_end_of(const char* line) {
    while (*line != '\n') line++;
    return line;
}

bool begins_with(const char* p, const char* line_end, std::string_view text) {
    return static_cast<size_t>(line_end - p) >= text.size() &&
           memcmp(p, text.data(), text.size()) == 0;
}

// The file a line names, made absolute against compile_directory. Listings
// name the same file on long runs of lines, so the last answer is kept.
SourceFile* named_file(const char* field, const char* field_end, int skip_status) {
    // An empty name would stand for the compile directory itself.
    corrupt_unless(field_end > field);
    static std::string last_field;
    static std::string last_directory;
    static SourceFile* last_file = nullptr;
    std::string_view name(field, field_end - field);
    if (last_file && name == last_field && last_directory == compile_directory) return last_file;

    std::string text(name);
    char* absolute = absolutize_name(compile_directory, text.c_str());
    last_file = find_source_file(absolute, skip_status);
    free(absolute);
    last_field = name;
    last_directory = compile_directory;
    return last_file;
}

// The line number field: 1 to 2^31-1 in decimal digits, nothing else.
int32_t line_number_field(const char* p, const char* end) {
    corrupt_unless(p < end);
    int64_t value = 0;
    for (; p < end; p++) {
        corrupt_unless(is_digit(*p));
        value = value * 10 + (*p - '0');
        corrupt_unless(value <= INT32_MAX);
    }
    corrupt_unless(value > 0);
    return static_cast<int32_t>(value);
}

}  // namespace

void aux_info_corrupted() {
    report("\n%s: fatal error: aux info file corrupted at line %d\n", program_name,
           aux_line_number);
    exit(33);
}

const char* field_end(const char* p, const char* line_end) {
    for (; p < line_end; p++)
        if (*p == ':' && !is_separator(p[1])) return p;
    aux_info_corrupted();
}

const char* find_open_paren(const char* close, const char* limit) {
    int depth = 1;
    for (const char* p = close - 1; p >= limit; p--) {
        if (*p == ')') depth++;
        if (*p == '(' && --depth == 0) return p;
    }
    return nullptr;
}

char* restore_typedef_names(const char* line) {
    static std::string restored;
    const char* end = line_end_of(line);
    // Most lines hold no expansion at all: look before copying.
    bool any = false;
    for (const TypedefRestore* row = typedef_restore_table; row->expansion && !any; row++)
        any = memmem(line, end - line, row->expansion, strlen(row->expansion)) != nullptr;
    if (!any) return nullptr;

    bool replaced = false;
    restored.clear();
    for (const char* p = line; p < end;) {
        const TypedefRestore* row = typedef_restore_table;
        for (; row->expansion; row++)
            if (begins_with(p, end, row->expansion) && !is_ident_char(p[strlen(row->expansion)]))
                break;
        if (row->expansion) {
            restored += row->typedef_name;
            p += strlen(row->expansion);
            replaced = true;
        } else {
            restored += *p++;
        }
    }
    if (!replaced) return nullptr;
    restored += '\n';
    char* copy = static_cast<char*>(alloc_or_exit(restored.size() + 1));
    memcpy(copy, restored.data(), restored.size());
    copy[restored.size()] = '\0';
    return copy;
}

bool line_file_is_newer(const char* line, uint32_t aux_time) {
    const char* end = line_end_of(line);
    corrupt_unless(begins_with(line, end, "/* "));
    const char* field = line + 3;
    SourceFile* file = named_file(field, field_end(field, end), 0);
    return static_cast<uint32_t>(file->mtime) > aux_time;
}

void parse_aux_line(const char* line, int is_syscalls) {
    static std::vector<std::pair<const char*, const char*>> lists;
    const char* end = line_end_of(line);
    DeclRecord candidate{};

    corrupt_unless(begins_with(line, end, "/* "));
    const char* field = line + 3;
    const char* colon = field_end(field, end);
    candidate.file = named_file(field, colon, is_syscalls);
    field = colon + 1;
    colon = field_end(field, end);
    candidate.line = line_number_field(field, colon);

    const char* p = colon + 1;
    corrupt_unless(end - p >= 6);
    char style = p[0];
    corrupt_unless(style == 'N' || style == 'O' || style == 'I');
    candidate.is_prototyped = style == 'N';
    char kind = p[1];
    corrupt_unless(kind == 'C' || kind == 'F');
    candidate.is_definition = kind == 'F' || is_syscalls;
    corrupt_unless(begins_with(p + 2, end, " */ "));

    const char* prototype = p + 6;
    corrupt_unless(begins_with(prototype, end, "static") || begins_with(prototype, end, "extern"));
    // The ';' is sought from the prototype's eighth character on.
    const char* semicolon = nullptr;
    if (end - prototype > 7)
        semicolon = static_cast<const char*>(memchr(prototype + 7, ';', end - prototype - 7));
    corrupt_unless(semicolon);

    const char* close = semicolon - 1;
    while (close > prototype && (*close == ' ' || *close == '\t')) close--;
    // A declarator that does not end in a parameter list (a function returning
    // a pointer to an array, say) is no function declaration we can use.
    if (*close != ')') return;

    // Lists from right to left: "(*name (list)) (list)" puts a ')', a ')' and
    // a space in front of the list of the returned function type.
    lists.clear();
    const char* open;
    for (;;) {
        open = find_open_paren(close, prototype);
        corrupt_unless(open);
        lists.emplace_back(open, close);
        if (open - prototype < 3 || open[-2] != ')') break;
        corrupt_unless(open[-3] == ')');
        close = open - 3;
    }
    corrupt_unless(open[-1] == ' ');
    const char* name_end = open - 1;
    const char* name = name_end;
    while (name > prototype && is_ident_char(name[-1])) name--;
    candidate.func = lookup_or_add(function_table, std::string(name, name_end).c_str());
    candidate.formals_count = static_cast<int32_t>(lists.size());

    // A header's declarations come again in the listing of every source that
    // includes it: only the first copy is filed. While listings are read a
    // file's list runs in descending line order, so a line beyond its head
    // (the usual case on a file's first reading) cannot have been filed.
    size_t text_length = semicolon + 1 - prototype;
    const DeclRecord* highest = candidate.file->decls;
    const DeclRecord* filed =
        highest && highest->line >= candidate.line ? find_filed_decl(&candidate) : nullptr;
    if (filed) {
        if (strlen(filed->text) == text_length && memcmp(filed->text, prototype, text_length) == 0)
            return;
        report("%s:%d: declaration of function `%s' takes different forms\n",
               filed->file->entry->key, filed->line, filed->func->key);
        exit(33);
    }

    ArenaMark mark = arena_mark();
    DeclRecord* record = static_cast<DeclRecord*>(arena_alloc(sizeof(DeclRecord)));
    *record = candidate;
    record->text = arena_copy(prototype, text_length);
    AuxDeclaration declaration{style, prototype, semicolon, end, &lists};
    if (!running_program->fill_record_tail(record, declaration)) {
        arena_release(mark);
        return;
    }
    file_decl(record);
}
