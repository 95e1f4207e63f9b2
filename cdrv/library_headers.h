// Which standard header declares each library function: the library source
// is preprocessed with its line markers and #include lines kept (-E -dI),
// and each line of it is credited to the innermost header of its include
// chain that the source names itself (<stdio.h>, <sys/stat.h>), never to
// an internal one (<bits/stdio2.h>) that no program should include.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The library source without its line markers, #include lines and blank
// lines, and for each of its lines the standard header it came from ("" for
// a line of the source itself).
struct LibrarySource {
    std::string text;
    std::vector<std::string> headers;  // by line number - 1
};

// Strips the preprocessed text marked (with line markers and #include
// lines) into the source the listing is made from.
LibrarySource strip_line_markers(std::string_view marked);

// The listing of that source with " /* <HEADER> */" appended to every
// declaration line whose line came from a header; the other lines pass
// through unchanged.
std::string note_headers(std::string_view listing, const std::vector<std::string>& headers);
