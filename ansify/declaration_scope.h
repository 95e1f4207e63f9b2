// What a file being edited has declared before a point: the typedef names
// and tags an inserted declaration needs there. The rule is simple and
// errs on the side of "not declared": a name counts as declared when the
// file's own code before the point uses it, or when a header the file
// includes before the point lists a declaration that uses it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Declarations;
struct EditedFile;

// The headers named by the #include lines of file's text before point, as
// written between the quotes or angle brackets.
std::vector<std::string> included_headers(const EditedFile& file, const char* point);

// True when the typedef name occurs as a whole identifier in the clean copy
// before point, or in the text of a record of one of headers (a file of
// declarations whose name ends in "/" and the header's name).
bool type_name_declared_before(const EditedFile& file, const char* point, std::string_view name,
                               const std::vector<std::string>& headers,
                               Declarations& declarations);

// True when the tag ("struct utimbuf") is written at file scope (outside
// every brace and parenthesis) in the clean copy before point, or occurs in
// the text of a record of one of headers.
bool tag_declared_before(const EditedFile& file, const char* point, std::string_view tag,
                         const std::vector<std::string>& headers, Declarations& declarations);
