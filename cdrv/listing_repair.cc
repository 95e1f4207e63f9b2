#include "cdrv/listing_repair.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

#include "editing/block_brace.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr size_t npos = std::string::npos;

// The parts of one declaration line of the compiler's listing:
// "/* FILE:LINE:SK */ PROTOTYPE TRAILER".
struct ListingRecord {
    std::string_view file;
    size_t line_begin;  // offsets in the listing line of the line number's digits
    size_t line_end;
    long line;
    char style;         // N, O or I
    char kind;          // F or C
    size_t text_begin;  // offset of the prototype
};

// The first ':' at or after from that is not followed by '/' or '\\' (a
// drive letter's colon belongs to the file name), or npos.
size_t find_field_colon(std::string_view line, size_t from) {
    for (size_t colon = line.find(':', from); colon != npos; colon = line.find(':', colon + 1))
        if (colon + 1 >= line.size() || !is_separator(line[colon + 1])) return colon;
    return npos;
}

std::optional<ListingRecord> parse_record(std::string_view line) {
    if (!line.starts_with("/* ")) return std::nullopt;
    ListingRecord record;
    size_t file_end = find_field_colon(line, 3);
    if (file_end == npos) return std::nullopt;
    record.file = line.substr(3, file_end - 3);
    record.line_begin = file_end + 1;
    if (record.line_begin >= line.size()) return std::nullopt;
    const char* digits = line.data() + record.line_begin;
    auto [digits_end, error] = std::from_chars(digits, line.data() + line.size(), record.line);
    if (error != std::errc() || *digits == '+' || *digits == '-') return std::nullopt;
    record.line_end = digits_end - line.data();
    std::string_view rest = line.substr(record.line_end);
    if (rest.size() < 7 || rest[0] != ':' || rest.substr(3, 4) != " */ ") return std::nullopt;
    record.style = rest[1];
    record.kind = rest[2];
    record.text_begin = record.line_end + 7;
    return record;
}

// The function name of a prototype as the compiler writes it ("extern int
// f (int a);", "extern int (*h (int)) (double);"), or empty when the
// declarator does not end in a parameter list.
std::string_view declared_name(std::string_view text) {
    if (text.size() < 8) return {};
    size_t semicolon = text.find(';', 7);
    if (semicolon == npos) return {};
    size_t close = text.find_last_not_of(" \t", semicolon - 1);
    if (close == npos || text[close] != ')') return {};
    for (;;) {
        int depth = 1;
        size_t open = close;
        while (depth > 0) {
            if (open == 0) return {};
            open--;
            if (text[open] == ')') depth++;
            if (text[open] == '(') depth--;
        }
        // A function returning a function pointer: "(*h (int)) (double)".
        if (open >= 3 && text[open - 2] == ')' && text[open - 3] == ')') {
            close = open - 3;
            continue;
        }
        if (open == 0 || text[open - 1] != ' ') return {};
        size_t name_end = open - 1;
        size_t name_begin = name_end;
        while (name_begin > 0 && is_ident_char(text[name_begin - 1])) name_begin--;
        return text.substr(name_begin, name_end - name_begin);
    }
}

// Scanning the clean copy; every function stays inside it and answers npos
// when it runs off either end.

size_t skip_blanks(const std::string& clean, size_t p) {
    while (p < clean.size() && is_white_space(clean[p])) p++;
    return p < clean.size() ? p : npos;
}

// The ')' that matches the '(' at open.
size_t match_forward(const std::string& clean, size_t open) {
    int depth = 0;
    for (size_t p = open; p < clean.size(); p++) {
        if (clean[p] == '(') depth++;
        if (clean[p] == ')' && --depth == 0) return p;
    }
    return npos;
}

// The next place in [from, to) where name stands as a whole identifier
// followed, perhaps after blanks, by '('; the place of that '(' goes to *open.
size_t find_called_name(const std::string& clean, std::string_view name, size_t from, size_t to,
                        size_t* open) {
    if (name.empty()) return npos;
    for (size_t p = clean.find(name, from); p != npos && p < to; p = clean.find(name, p + 1)) {
        size_t after = p + name.size();
        if ((p > 0 && is_ident_char(clean[p - 1])) ||
            (after < clean.size() && is_ident_char(clean[after])))
            continue;
        size_t next = skip_blanks(clean, after);
        if (next != npos && clean[next] == '(') {
            *open = next;
            return p;
        }
    }
    return npos;
}

// The first non-blank character after a declarator's parameter lists, the
// first of which opens at open: "f(a)", "(*f(a))(b)" and the like.
size_t after_parameter_lists(const std::string& clean, size_t open) {
    for (;;) {
        size_t close = match_forward(clean, open);
        if (close == npos) return npos;
        size_t next = skip_blanks(clean, close + 1);
        // Closing parentheses of a pointer group, then perhaps the list of
        // the function type the pointer points to.
        while (next != npos && clean[next] == ')') next = skip_blanks(clean, next + 1);
        if (next == npos || clean[next] != '(') return next;
        open = next;
    }
}

// Whether no '{' stands before brace on its line.
bool first_brace_of_line(const CleanSource& source, size_t brace) {
    size_t line_begin = source.line_start(source.line_of(brace));
    return source.clean.find('{', line_begin) == brace;
}

// The '{' of the innermost block around position that a declaration can be
// put after, or npos.
size_t enclosing_block(const CleanSource& source, size_t position) {
    const std::string& clean = source.clean;
    int depth = 0;
    for (size_t p = position; p-- > 0;) {
        if (clean[p] == '}') depth++;
        if (clean[p] != '{') continue;
        if (depth > 0) {
            depth--;
        } else if (opens_block(clean, p) && first_brace_of_line(source, p)) {
            return p;
        }
        // Otherwise this brace encloses the position too; go on outwards.
    }
    return npos;
}

// The listing line with its line number replaced by new_line and its
// va_list parameters restored.
void append_mended(std::string& out, std::string_view line, const ListingRecord& record,
                   long new_line) {
    if (new_line == record.line) {
        out.append(line.substr(0, record.text_begin));
    } else {
        out.append(line.substr(0, record.line_begin));
        out.append(std::to_string(new_line));
        out.append(line.substr(record.line_end, record.text_begin - record.line_end));
    }
    out.append(without_doubled_qualifiers(restore_va_list(line.substr(record.text_begin))));
}

// The line the record should carry.
long mended_line(const ListingRecord& record, std::string_view text, SourceCache& sources) {
    bool definition = record.kind == 'F';
    bool implicit = record.style == 'I';
    if (!definition && !implicit) return record.line;
    std::string_view name = declared_name(text);
    if (name.empty()) return record.line;
    const CleanSource* source = sources.find(std::string(record.file));
    if (!source) return record.line;
    return definition ? definition_line(*source, record.line, name)
                      : implicit_line(*source, record.line, name);
}

}  // namespace

long definition_line(const CleanSource& source, long line, std::string_view name) {
    size_t begin = source.line_start(line);
    if (begin == npos) return line;
    size_t end = source.line_end(begin);
    size_t open;
    for (size_t p = find_called_name(source.clean, name, begin, end, &open); p != npos;
         p = find_called_name(source.clean, name, p + 1, end, &open)) {
        size_t next = after_parameter_lists(source.clean, open);
        if (next != npos && (source.clean[next] == '{' || is_letter(source.clean[next])))
            return source.line_of(next);
    }
    return line;
}

long implicit_line(const CleanSource& source, long line, std::string_view name) {
    size_t begin = source.line_start(line);
    if (begin == npos) return line;
    size_t open;
    size_t call = find_called_name(source.clean, name, begin, source.line_end(begin), &open);
    if (call == npos) return line;
    size_t brace = enclosing_block(source, call);
    return brace == npos ? line : source.line_of(brace);
}

std::string restore_va_list(std::string_view text) {
    static constexpr std::string_view expansion = "__va_list_tag *";
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t p = text.find(expansion); p != npos; p = text.find(expansion, p + 1)) {
        size_t after = p + expansion.size();
        if (p > 0 && is_ident_char(text[p - 1])) continue;
        // A parameter's name, or the end of an unnamed parameter; anything
        // else ("**", "* const") is not a plain va_list.
        char next = after < text.size() ? text[after] : '\0';
        if (!is_ident_char(next) && next != ',' && next != ')') continue;
        out.append(text.substr(copied, p - copied));
        out.append(is_ident_char(next) ? "va_list " : "va_list");
        copied = after;
    }
    out.append(text.substr(copied));
    return out;
}

std::string without_doubled_qualifiers(std::string_view text) {
    static constexpr std::string_view qualifiers[] = {"const", "volatile", "restrict"};
    std::string out;
    out.reserve(text.size());
    std::vector<std::string_view> run;  // the qualifiers of the current run
    for (size_t p = 0; p < text.size();) {
        if (!is_ident_char(text[p])) {
            if (!is_white_space(text[p])) run.clear();
            out.push_back(text[p++]);
            continue;
        }
        size_t end = p;
        while (end < text.size() && is_ident_char(text[end])) end++;
        std::string_view word = text.substr(p, end - p);
        p = end;
        if (std::find(std::begin(qualifiers), std::end(qualifiers), word) == std::end(qualifiers)) {
            run.clear();
        } else if (std::find(run.begin(), run.end(), word) != run.end()) {
            // The blanks before the repeated word go with it.
            while (!out.empty() && is_white_space(out.back())) out.pop_back();
            continue;
        } else {
            run.push_back(word);
        }
        out.append(word);
    }
    return out;
}

std::string absolute_header(std::string_view header, std::string_view compile_directory) {
    size_t colon = find_field_colon(header, 0);
    if (colon == npos) return std::string(header);
    size_t begin = header.find_first_not_of(' ', colon + 1);
    size_t end = begin == npos ? npos : header.find(' ', begin);
    if (end == npos || compile_directory.find(' ') != npos) return std::string(header);
    std::string_view directory = header.substr(begin, end - begin);
    if (is_absolute_name(std::string(directory).c_str())) return std::string(header);
    std::string absolute(compile_directory);
    if (directory != ".") absolute.append("/").append(directory);
    return std::string(header.substr(0, begin)) + absolute + std::string(header.substr(end));
}

std::string repair_listing(std::string_view listing, SourceCache& sources,
                           const char* compile_directory) {
    std::string out;
    out.reserve(listing.size());
    size_t begin = 0;
    if (compile_directory && !listing.empty()) {
        size_t newline = listing.find('\n');
        begin = newline == npos ? listing.size() : newline + 1;
        out.append(absolute_header(listing.substr(0, begin), compile_directory));
    }
    while (begin < listing.size()) {
        size_t newline = listing.find('\n', begin);
        size_t end = newline == npos ? listing.size() : newline + 1;
        std::string_view line = listing.substr(begin, end - begin);
        std::optional<ListingRecord> record = parse_record(line);
        if (record) {
            std::string_view text = line.substr(record->text_begin);
            append_mended(out, line, *record, mended_line(*record, text, sources));
        } else {
            out.append(line);
        }
        begin = end;
    }
    return out;
}
