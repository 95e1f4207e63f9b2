/*
 * Parses the aux-info listing lines. find_field_colon finds the colons that separate fields,
 * parse_listing_line checks a declaration line and records where its fields lie, and
 * header_directory takes the directory from the header line. Results are views into the caller's
 * line or offsets within it, so that line must outlive them.
 */
#include "listing/listing_line.h"

#include "support/text.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// LINE: decimal digits only, 1 to 2^31-1.
std::optional<int32_t> line_number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace

size_t find_field_colon(std::string_view line, size_t from) {
    // A colon at the very end of the line counts as a field colon.
    for (size_t colon = line.find(':', from); colon != npos; colon = line.find(':', colon + 1))
        if (colon + 1 >= line.size() || !is_separator(line[colon + 1])) return colon;
    return npos;
}

std::optional<ListingLine> parse_listing_line(std::string_view line) {
    if (!line.starts_with("/* ")) return std::nullopt;
    ListingLine fields;
    size_t file_end = find_field_colon(line, 3);
    // An empty name would stand for the compile directory itself.
    if (file_end == npos || file_end == 3) return std::nullopt;
    fields.file = line.substr(3, file_end - 3);
    fields.number_begin = file_end + 1;
    // LINE runs to the next field colon after FILE's.
    fields.number_end = find_field_colon(line, fields.number_begin);
    if (fields.number_end == npos) return std::nullopt;
    std::optional<int32_t> number =
        line_number(line.substr(fields.number_begin, fields.number_end - fields.number_begin));
    if (!number) return std::nullopt;
    fields.line = *number;
    std::string_view rest = line.substr(fields.number_end + 1);
    if (rest.size() < 6 || rest.substr(2, 4) != " */ ") return std::nullopt;
    fields.style = rest[0];
    fields.kind = rest[1];
    if (fields.style != 'N' && fields.style != 'O' && fields.style != 'I') return std::nullopt;
    if (fields.kind != 'F' && fields.kind != 'C') return std::nullopt;
    fields.text_begin = fields.number_end + 7;
    return fields;
}

std::optional<std::string_view> header_directory(std::string_view header) {
    size_t colon = find_field_colon(header, 0);
    if (colon == npos) return std::nullopt;
    size_t begin = header.find_first_not_of(' ', colon + 1);
    size_t end = begin == npos ? npos : header.find(' ', begin);
    if (end == npos) return std::nullopt;
    return header.substr(begin, end - begin);
}
