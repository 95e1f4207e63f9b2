// Turning a prototype definition into an old-style one: the parameter names
// go into the header's list, and one declaration per parameter goes on a line
// of its own between the header and the body. The declarations are the
// parameters' own texts from the header, or under --listing-types the
// compiler's; the compiler's record checks the names.
#pragma once

#include <string>
#include <vector>

struct DeclRecord;
struct EditedFile;

// How the parameter declarations of a converted definition are written.
struct DefinitionStyle {
    const char* indent = "     ";  // what each declaration line starts with
    bool listing_types = false;    // the compiler's spelling instead of the source's
};

// The ')' that ends the header of the definition whose line of file starts
// at line_start: the ')' before the first '{' of that line that follows one
// (blanks and attributes allowed between), so that a body starting with a
// call on the same line does not hide the header; else the first ')' of the
// line that a '{' follows on a later line. Null when there is neither.
const char* locate_header_close(EditedFile& file, const char* line_start);

// Rewrites the parameter lists of record's header, the one that ends at
// close and the record's other lists to its left: the function's own
// (leftmost) list receives the names, the others are emptied; the comments
// of each list stay in it. Fills *declarations with the parameter
// declarations the definition takes: the texts of its own list, or with
// listing_types the compiler's. Returns true when done; false after one
// message naming the cause (the identifier before the function's own list
// is not its name, or the declarations cannot be taken with certainty);
// nothing is edited then.
bool reduce_header_lists(EditedFile& file, const char* close, const DeclRecord* record,
                         bool listing_types, std::vector<std::string>* declarations);

// Converts the definition of record, whose line of file starts at
// line_start, writing its parameter declarations in style. A variadic
// definition is left as it is, with a warning; a definition that cannot be
// converted exactly stays as it was and the refusal is reported.
void unprototype_definition(EditedFile& file, DeclRecord* record, const char* line_start,
                            const DefinitionStyle& style);
