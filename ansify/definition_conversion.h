// Converting an old-style function definition: the header's parameter
// lists receive the texts of the definition's own prototype, and the old
// parameter declarations before the body go.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

struct DeclRecord;

// The ')' that ends the last parameter list of the header of the definition
// whose recorded line starts at line_start: the rightmost ')' at or before
// the end of that line that is followed by '{' or a letter.
const char* find_header_close(const char* line_start);

// The parameter lists of a header and the identifier in front of them.
struct HeaderLists {
    std::vector<std::pair<const char*, const char*>> lists;  // '(' and ')', leftmost first
    std::string_view name;  // the identifier before the leftmost list
};

// The count parameter lists of the header that ends at close, found walking
// back no further than clean_mark. Gives up when the lists are not joined as
// in (*name(list1))(list2), or when no identifier stands before the leftmost.
HeaderLists locate_header_lists(const char* close, int count);

// Rewrites the count parameter lists of the header that ends at close with
// record's formals texts. Returns 0 on success, 1 (having emitted nothing)
// when the identifier before the innermost list is not the function's name.
int rewrite_header_lists(const char* close, int count, const DeclRecord* record);

// Converts the definition of record, whose line starts at line_start, or
// leaves it as it is with a warning.
void convert_definition(const DeclRecord* record, const char* line_start);
