// The line format of an aux-info listing, shared by the reader and by the
// compiler driver's mending. After a header line
//   /* compiled from: DIRECTORY */
// each declaration line reads
//   /* FILE:LINE:SK */ PROTOTYPE TRAILER
// where S is the style (N prototype, O old style, I implicit) and K the kind
// (F definition, C declaration). The driver ends every listing it mends
// with the closing line
//   /* end of listing */
// so that a listing cut short at a line's end is told from a whole one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Appended to a source's name, it names the source's listing.
inline constexpr char aux_suffix[] = "X";

// The last line of every whole listing, line feed included.
inline constexpr char listing_end_line[] = "/* end of listing */\n";

// True when listing ends with listing_end_line.
inline bool ends_whole(std::string_view listing) { return listing.ends_with(listing_end_line); }

// The fields of a declaration line, as offsets into it.
struct ListingLine {
    std::string_view file;  // FILE as written
    size_t number_begin;    // the digits of LINE
    size_t number_end;
    int32_t line;           // LINE: 1 to 2^31-1
    char style;             // 'N', 'O' or 'I'
    char kind;              // 'F' or 'C'
    size_t text_begin;      // the first character of PROTOTYPE
};

// The first ':' at or after from that is not followed by '/' or '\\' (a
// drive letter's colon belongs to the file name), or npos.
size_t find_field_colon(std::string_view line, size_t from);

// The fields of a declaration line (without its line feed), or nothing when
// the line does not have the form above up to PROTOTYPE.
std::optional<ListingLine> parse_listing_line(std::string_view line);

// The DIRECTORY of a header line as written, or nothing when the line has
// another form.
std::optional<std::string_view> header_directory(std::string_view header);
