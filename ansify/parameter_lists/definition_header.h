// Finding the header of an old-style function definition in the clean copy:
// the ')' that ends it, its parameter lists and the name in front of them.
// Every walk back stops before the text already edited, which belongs to
// another declaration.
#pragma once

#include <string_view>
#include <vector>

#include "support/declarator.h"

struct EditedFile;
struct SourceText;

// The ')' that ends the last parameter list of the header of the definition
// whose recorded line starts at line_start: the rightmost ')' before the
// body's '{' when the body opens on that line, or else at or before the
// end of that line, that is followed by '{', a letter or '_'.
const char* find_header_close(EditedFile& file, const char* line_start);

// The '{' that opens the body of the header that ends at close.
const char* find_body_open(EditedFile& file, const char* close);

// The parameter lists of a header and the identifier in front of them.
struct HeaderLists {
    std::vector<ParamList> lists;  // leftmost first
    std::string_view name;         // the identifier before the leftmost list
};

// The count parameter lists of the header that ends at close. Gives up when
// the lists are not joined as in (*name(list1))(list2), or when no
// identifier stands before the leftmost.
HeaderLists locate_header_lists(EditedFile& file, const char* close, int count);

struct DeclRecord;

// True when the header is written without a return type: `add(a, b)',
// perhaps after `static'.
bool lacks_return_type(const SourceText& file, const HeaderLists& header);

// Gives a header written without a return type return_type, or when it is
// null the one record's listing names, in front of its name. Only a type
// other than int is an edit of the function's. Returns how many characters
// the name's line gains in front of it (0 when the type was there).
size_t add_missing_return_type(EditedFile& file, const DeclRecord* record,
                             const HeaderLists& header, const char* return_type = nullptr);
