// Writing the library-prototype listing without the C library's internal
// type names (__uid_t, __compar_fn_t, struct _IO_FILE): a prototype that
// ansify copies into a user's file must name only what that file can
// declare. Each internal name becomes the one public typedef defined as
// it (uid_t, FILE) or, where there is none or several, its underlying type.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a typedef of the library source names: the type specifiers and the
// declarator around the new name, as tokens.
struct LibraryTypedef {
    std::vector<std::string> specifiers;  // empty when they hold a structure's body
    std::vector<std::string> before_name;  // "(", "*" of "(*name) (int)"
    std::vector<std::string> after_name;   // ")", "(", "int", ")"
};

// The typedefs of a preprocessed source, and the replacements of its
// reserved names.
struct TypedefTable {
    std::unordered_map<std::string, LibraryTypedef> typedefs;  // by name
    // A reserved typedef name or tag ("struct _IO_FILE") -> the one public
    // typedef name defined as exactly it.
    std::unordered_map<std::string, std::string> public_names;
};

// The file-scope typedefs of source, the preprocessed text of the library
// headers (lines starting with '#' are skipped).
TypedefTable read_typedefs(std::string_view source);

// The declaration (a prototype, with or without its ';') with every
// reserved typedef name and tag that the table can resolve replaced by its
// public name or its underlying type; unchanged when nothing is resolved.
std::string resolve_reserved_types(std::string_view declaration, const TypedefTable& table);

// The listing with the prototype of every declaration line resolved as
// resolve_reserved_types does; the header, the trailers and any line not
// of the declaration form pass through unchanged.
std::string resolve_listing(std::string_view listing, const TypedefTable& table);
