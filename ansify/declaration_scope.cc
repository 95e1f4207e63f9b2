#include "ansify/declaration_scope.h"

#include <cstring>

#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/text.h"

namespace {

// True when words (one identifier, or a tag keyword and its name) occurs
// in text at from with no identifier character joined to either end.
bool words_at(std::string_view text, size_t from, std::string_view words) {
    if (from > 0 && is_ident_char(text[from - 1])) return false;
    size_t end = from + words.size();
    return end >= text.size() || !is_ident_char(text[end]);
}

// True when words occurs in text as whole identifiers; with file_scope_only,
// only where no brace or parenthesis is open.
bool occurs_in(std::string_view text, std::string_view words, bool file_scope_only) {
    int depth = 0;
    for (size_t at = 0; at < text.size(); at++) {
        char c = text[at];
        if (c == '{' || c == '(') depth++;
        if ((c == '}' || c == ')') && depth > 0) depth--;
        if (c != words[0] || (file_scope_only && depth > 0)) continue;
        if (text.compare(at, words.size(), words) == 0 && words_at(text, at, words)) return true;
    }
    return false;
}

// True when a record of one of headers has words in its text.
bool in_header_records(std::string_view words, const std::vector<std::string>& headers,
                       Declarations& declarations) {
    if (headers.empty()) return false;
    bool found = false;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (found) return;
        std::string_view name(entry->key);
        bool included = false;
        for (const std::string& header : headers)
            included = included || (name.ends_with(header) && name.size() > header.size() &&
                                    name[name.size() - header.size() - 1] == '/');
        if (!included) return;
        for (const DeclRecord* r = entry->file->decls; r && !found; r = r->next_in_file)
            found = occurs_in(r->text, words, false);
    });
    return found;
}

// The clean copy of file before point.
std::string_view clean_before(const EditedFile& file, const char* point) {
    return std::string_view(file.clean_begin, point - file.clean_begin);
}

}  // namespace

std::vector<std::string> included_headers(const EditedFile& file, const char* point) {
    std::vector<std::string> headers;
    std::string_view text(file.text.data(), file.offset_of(point));
    for_each_line(text, [&](std::string_view line) {
        std::string_view name = included_header(line).name;
        if (!name.empty()) headers.emplace_back(name);
    });
    return headers;
}

bool type_name_declared_before(const EditedFile& file, const char* point, std::string_view name,
                               const std::vector<std::string>& headers,
                               Declarations& declarations) {
    return occurs_in(clean_before(file, point), name, false) ||
           in_header_records(name, headers, declarations);
}

bool tag_declared_before(const EditedFile& file, const char* point, std::string_view tag,
                         const std::vector<std::string>& headers, Declarations& declarations) {
    // The clean copy may hold the tag keyword and its name apart: "struct  s".
    std::string_view clean = clean_before(file, point);
    size_t space = tag.find(' ');
    std::string_view keyword = tag.substr(0, space), name = tag.substr(space + 1);
    int depth = 0;
    for (size_t at = 0; at < clean.size(); at++) {
        char c = clean[at];
        if (c == '{' || c == '(') depth++;
        if ((c == '}' || c == ')') && depth > 0) depth--;
        if (depth > 0 || clean.compare(at, keyword.size(), keyword) != 0 ||
            !words_at(clean, at, keyword))
            continue;
        size_t next = at + keyword.size();
        while (next < clean.size() && is_white_space(clean[next])) next++;
        if (clean.compare(next, name.size(), name) == 0 && words_at(clean, next, name)) return true;
    }
    return in_header_records(tag, headers, declarations);
}
