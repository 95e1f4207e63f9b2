#include "cdrv/listing_repair.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

#include "editing/block_brace.h"
#include "listing/listing_line.h"
#include "support/declarator.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr size_t npos = std::string::npos;

// The function name of a prototype as the compiler writes it ("extern int
// f (int a);", "extern int (*h (int)) (double);"), or empty when the
// declarator does not end in a parameter list.
std::string_view declared_name(std::string_view text) {
    if (text.size() < 8) return {};
    size_t semicolon = text.find(';', 7);
    if (semicolon == npos) return {};
    size_t close = text.find_last_not_of(" \t", semicolon - 1);
    if (close == npos || text[close] != ')') return {};
    std::vector<ParamList> lists = lists_backward(text.data() + close, text.data(), INT32_MAX);
    if (lists.empty()) return {};
    const char* open = lists.back().open;
    if (open == text.data() || open[-1] != ' ') return {};
    return identifier_before(open - 1, text.data() - 1);
}

// Scanning the clean copy; every function stays inside it and answers npos
// when it runs off either end.

size_t skip_blanks(const std::string& clean, size_t p) {
    while (p < clean.size() && is_white_space(clean[p])) p++;
    return p < clean.size() ? p : npos;
}

// The next place in [from, to) where name stands as a whole identifier
// followed, perhaps after blanks, by '('; the place of that '(' goes to *open.
size_t find_called_name(const std::string& clean, std::string_view name, size_t from, size_t to,
                        size_t* open) {
    const char* text = clean.data();
    for (const char* at = find_identifier(text + from, text + to, name); at;
         at = find_identifier(at + 1, text + to, name)) {
        size_t next = skip_blanks(clean, at - text + name.size());
        if (next != npos && clean[next] == '(') {
            *open = next;
            return at - text;
        }
    }
    return npos;
}

// The first non-blank character after a declarator's parameter lists, the
// first of which opens at open: "f(a)", "(*f(a))(b)" and the like.
size_t after_parameter_lists(const std::string& clean, size_t open) {
    const char* end = clean.data() + clean.size();
    std::vector<ParamList> lists = lists_forward(clean.data() + open, end);
    if (lists.empty()) return npos;
    size_t next = skip_blanks(clean, lists.back().close + 1 - clean.data());
    // Closing parentheses of a pointer group after the last list.
    while (next != npos && clean[next] == ')') next = skip_blanks(clean, next + 1);
    return next;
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
void append_mended(std::string& out, std::string_view line, const ListingLine& record,
                   long new_line) {
    if (new_line == record.line) {
        out.append(line.substr(0, record.text_begin));
    } else {
        out.append(line.substr(0, record.number_begin));
        out.append(std::to_string(new_line));
        out.append(line.substr(record.number_end, record.text_begin - record.number_end));
    }
    out.append(without_doubled_qualifiers(restore_va_list(line.substr(record.text_begin))));
}

// The line the record should carry.
long mended_line(const ListingLine& record, std::string_view text, SourceCache& sources) {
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
    // A qualifier is doubled only where its letters stand twice: most lines
    // are copied at once.
    bool twice = false;
    for (std::string_view qualifier : qualifiers) {
        size_t first = text.find(qualifier);
        twice = twice || (first != npos && text.find(qualifier, first + 1) != npos);
    }
    if (!twice) return std::string(text);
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
    std::optional<std::string_view> directory = header_directory(header);
    if (!directory || compile_directory.find(' ') != npos) return std::string(header);
    if (is_absolute_name(std::string(*directory).c_str())) return std::string(header);
    std::string absolute(compile_directory);
    if (*directory != ".") absolute.append("/").append(*directory);
    size_t begin = directory->data() - header.data();
    return std::string(header.substr(0, begin)) + absolute +
           std::string(header.substr(begin + directory->size()));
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
    for_each_line(listing.substr(begin), [&](std::string_view line) {
        std::optional<ListingLine> record = parse_listing_line(line);
        if (record) {
            std::string_view text = line.substr(record->text_begin);
            append_mended(out, line, *record, mended_line(*record, text, sources));
        } else {
            out.append(line);
        }
    }, LineFeed::kept);
    return out;
}
