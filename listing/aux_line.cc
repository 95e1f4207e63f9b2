#include "listing/aux_line.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "listing/listing_line.h"
#include "listing/name_table.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "listing/records.h"
#include "support/text.h"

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

// The file a line names, made absolute against the compile directory.
// Listings name the same file on long runs of lines, so the last answer is
// kept.
SourceFile* named_file(ListingReader& reader, std::string_view name) {
    if (reader.last_file && name == reader.last_field) return reader.last_file;
    std::string text(name);
    char* absolute = absolutize_name(reader.compile_directory.c_str(), text.c_str());
    reader.last_file = find_source_file(reader.declarations, absolute, reader.is_syscalls);
    free(absolute);
    reader.last_field = name;
    return reader.last_file;
}

// The fields of the declaration line that starts at line and ends at end.
ListingLine fields_of(const ListingReader& reader, const char* line, const char* end) {
    std::optional<ListingLine> fields = parse_listing_line(std::string_view(line, end - line));
    reader.expect(fields.has_value());
    return *fields;
}

// The ';' that ends the prototype, sought from its eighth character on
// outside comments: the compiler writes "/* ??? */" for a parameter it
// does not know, and a ';' inside the comment after the prototype would
// stand in for a missing one.
const char* prototype_end(const ListingReader& reader, const char* prototype, const char* end) {
    reader.expect(begins_with(prototype, end, "static ") || begins_with(prototype, end, "extern "));
    // Most prototypes hold no comment: one look finds their ';'.
    const char* semicolon = nullptr;
    if (end - prototype > 7)
        semicolon = static_cast<const char*>(memchr(prototype + 7, ';', end - prototype - 7));
    if (semicolon && !memmem(prototype, semicolon - prototype, "/*", 2)) return semicolon;
    for (const char* p = prototype + 7; p < end; p++) {
        if (*p == ';') return p;
        if (begins_with(p, end, "/*")) {
            const void* close = memmem(p + 2, end - p - 2, "*/", 2);
            reader.expect(close != nullptr);
            p = static_cast<const char*>(close) + 1;
        }
    }
    reader.corrupted();
}

// The function's name before the leftmost of the lists, which the compiler
// writes after one blank. A ')' before that blank closes a pointer group
// that is not closed twice, as in "(*h (int a)x) (double)": corrupted.
std::string_view declared_name(const ListingReader& reader, const char* prototype) {
    const char* open = reader.lists.back().open;
    reader.expect(open > prototype + 1 && open[-1] == ' ' && open[-2] != ')');
    const char* name_end = open - 1;
    const char* name = name_end;
    while (name > prototype && is_ident_char(name[-1])) name--;
    // A list that is not the function's own, with no name before it: the
    // pointer group around the name was cut short.
    reader.expect(name < name_end);
    return std::string_view(name, name_end - name);
}

// True when the same declaration was filed already, from the listing of
// another source that includes the same header. Ends the program when the
// two texts differ.
bool filed_before(const DeclRecord& candidate, const char* prototype, size_t text_length) {
    // While listings are read a file's list runs in descending line order,
    // so a line beyond its head (the usual case on a file's first reading)
    // cannot have been filed.
    const DeclRecord* highest = candidate.file->decls;
    if (!highest || highest->line < candidate.line) return false;
    const DeclRecord* filed = find_filed_decl(&candidate);
    if (!filed) return false;
    if (strlen(filed->text) == text_length && memcmp(filed->text, prototype, text_length) == 0)
        return true;
    fatal_at(filed->file->entry->key, filed->line,
             "declaration of function `%s' takes different forms\n", filed->func->key);
}

// True when the reader's line is no declaration line by itself, but is one
// together with the next: a file name with a line feed in it.
bool names_file_with_line_feed(const ListingReader& reader) {
    if (!reader.line || reader.line >= reader.text_end) return false;
    const char* end = reader.text_end;
    const char* first_end = static_cast<const char*>(memchr(reader.line, '\n', end - reader.line));
    if (!first_end || first_end + 1 >= end) return false;
    const char* second_end = static_cast<const char*>(memchr(first_end + 1, '\n', end - first_end - 1));
    if (!second_end) return false;
    return !parse_listing_line(std::string_view(reader.line, first_end - reader.line)) &&
           parse_listing_line(std::string_view(reader.line, second_end - reader.line));
}

}  // namespace

void ListingReader::corrupted() const {
    static const char corrupted_line[] = "\nfatal error: aux info file `%s' corrupted at line %d\n";
    const char* shown = shorten_name(listing_name);
    if (names_file_with_line_feed(*this))
        fatal("aux info file `%s' names at line %d a file whose name holds a line feed, which a "
              "listing cannot name; no file is converted\n",
              shown, line_number);
    if (!made && !is_syscalls) throw CorruptedListing{line_number};
    // Every other way out is through fatal, the one end of a run that
    // cannot go on.
    if (made) {
        error(corrupted_line, shown, line_number);
        fatal("the compiler driver wrote it just now; please report this\n");
    }
    fatal(corrupted_line, shown, line_number);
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

bool line_file_is_newer(ListingReader& reader, const char* line, const struct timespec& aux_time) {
    // Only the file field matters here; the whole line is checked when it is
    // loaded.
    std::string_view text(line, line_end_of(line) - line);
    size_t file_end = find_field_colon(text, 3);
    reader.expect(text.starts_with("/* ") && file_end != std::string_view::npos && file_end > 3);
    SourceFile* file = named_file(reader, text.substr(3, file_end - 3));
    uint32_t seconds = static_cast<uint32_t>(file->mtime);
    uint32_t aux_seconds = static_cast<uint32_t>(aux_time.tv_sec);
    return seconds != aux_seconds ? seconds > aux_seconds : file->mtime_nsec > aux_time.tv_nsec;
}

void parse_aux_line(ListingReader& reader, const char* line) {
    const char* end = line_end_of(line);
    ListingLine fields = fields_of(reader, line, end);
    DeclRecord candidate{};
    candidate.file = named_file(reader, fields.file);
    candidate.line = fields.line;
    candidate.is_prototyped = fields.style == 'N';
    candidate.is_definition = fields.kind == 'F' || reader.is_syscalls;

    const char* prototype = line + fields.text_begin;
    const char* semicolon = prototype_end(reader, prototype, end);
    const char* close = semicolon - 1;
    while (close > prototype && (*close == ' ' || *close == '\t')) close--;
    // A declarator that does not end in a parameter list (a function returning
    // a pointer to an array, say) is no function declaration we can use.
    if (*close != ')') return;

    // Lists from right to left: "(*name (list)) (list)" puts a ')', a ')' and
    // a space in front of the list of the returned function type.
    lists_backward_into(close, prototype, INT32_MAX, &reader.lists);
    reader.expect(!reader.lists.empty());
    std::string name(declared_name(reader, prototype));
    candidate.func = lookup_or_add(reader.declarations.functions, name.c_str());
    candidate.formals_count = static_cast<int32_t>(reader.lists.size());

    size_t text_length = semicolon + 1 - prototype;
    if (filed_before(candidate, prototype, text_length)) return;

    ArenaMark mark = arena_mark();
    DeclRecord* record = static_cast<DeclRecord*>(arena_alloc(sizeof(DeclRecord)));
    *record = candidate;
    record->text = arena_copy(prototype, text_length);
    AuxDeclaration declaration{fields.style, prototype, semicolon, end, &reader.lists};
    TailResult result = reader.declarations.fill_tail(record, declaration);
    reader.expect(result != TailResult::corrupt);
    if (result == TailResult::drop) {
        arena_release(mark);
        return;
    }
    file_decl(record);
    if (reader.filed) reader.filed->push_back(record);
}
