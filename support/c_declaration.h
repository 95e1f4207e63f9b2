// The words of a C declaration's text as a listing writes it: its tokens,
// which identifiers are keywords and which are reserved, and the type names
// and tags the declaration needs in scope to compile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A token of a declaration: an identifier (or number), a string or
// character literal, or one other character, as a stretch [begin, end) of
// the text.
struct DeclarationToken {
    size_t begin;
    size_t end;
    bool is_word;  // an identifier or a number

    std::string_view in(std::string_view text) const { return text.substr(begin, end - begin); }
};

// The tokens of text; white space separates them and is dropped.
std::vector<DeclarationToken> declaration_tokens(std::string_view text);

// True for the keywords of C and GCC that may stand in a declaration (GCC's
// spellings with underscores included), which no typedef can shadow.
bool is_declaration_keyword(std::string_view word);

// True for the keywords that are type specifiers: after one, an identifier
// in the same declaration is the declarator's name, not a typedef name.
bool is_type_specifier_keyword(std::string_view word);

// True for the words that may stand before a declarator without naming a
// type: storage classes, qualifiers, inline.
bool is_typeless_specifier(std::string_view word);

// True for identifiers reserved to the implementation: those beginning with
// "__", or with '_' and a capital letter.
bool is_reserved_identifier(std::string_view word);

// The type the default argument promotions make of a type written in
// keywords alone ("float" gives "double", "unsigned short" gives "int");
// null when they leave it as it is, or when it holds anything but words (a
// pointer, a type name decides, which only the compiler can judge).
const char* promoted_type(std::string_view type);

// The names a declaration needs declared before it: the typedef names it
// uses and the tags it names ("struct utimbuf"), each once, in order of
// appearance. The declarator names (the function's, the parameters') are
// not among them.
struct NeededNames {
    std::vector<std::string> typedef_names;
    std::vector<std::string> tags;  // "struct NAME", "union NAME" or "enum NAME"
};

// The names the declaration text (such as "extern int f (FILE *fp, size_t);")
// needs in scope.
NeededNames names_needed(std::string_view declaration);
