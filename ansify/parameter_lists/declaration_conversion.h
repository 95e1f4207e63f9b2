// Converting an old-style function declaration: its empty parameter lists
// receive the parameter texts of the record linked to it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct DeclRecord;
struct EditedFile;

// Where each identifier followed by '(' stands on one line of one file,
// made once per line: a line of many declarations is read once, not once
// per declaration.
struct DeclaredNameIndex {
    const EditedFile* file = nullptr;
    const char* text = nullptr;        // the file's clean copy when the index was made
    const char* line_start = nullptr;  // the indexed line
    // name -> where it stands and the '(' after it
    std::unordered_map<std::string_view, std::vector<std::pair<const char*, const char*>>> opens;
};

// The '(' after the one occurrence of name, as a whole identifier followed
// by a parenthesis, on the line of index that starts at line_start and
// behind the text already edited; null when there is none, or more than
// one. Remakes index for another line.
const char* find_declared_open(EditedFile& file, DeclaredNameIndex& index,
                               const char* line_start, std::string_view name);

// Fills the parameter lists of the declaration of record in file, whose
// line starts at line_start, from its definition link, or leaves the
// declaration as it is with a warning (none when the link is null). The
// leftmost list is first_list when given (the text the definition's own
// conversion writes), else the definition's listed one; index, when given,
// keeps the names of the line across calls. A declaration that leaves the
// return type implicit gets return_type written, and an int one becomes
// void when return_type is "void".
void convert_declaration(EditedFile& file, const DeclRecord* record, const char* line_start,
                         const std::string* first_list = nullptr,
                         DeclaredNameIndex* index = nullptr, const char* return_type = "int");
