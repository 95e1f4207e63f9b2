// The new parameter list of an old-style definition as its author wrote it:
// each name of the identifier list with its declarator and specifiers from
// the parameter declarations, macros, arrays, qualifiers and comments kept.
// The compiler's listing of the definition is the check: where the source
// cannot be split with certainty the listing's text is used instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/declarator.h"

struct DeclRecord;
struct EditedFile;

// A stretch of the clean copy, [from, to).
struct Span {
    const char* from;
    const char* to;
};

// What the parameter declarations of a definition give.
struct SourceParameters {
    // How the parameter list is to be written.
    enum class Outcome {
        derived,  // text holds the list; taken the stretches it moved
        listing,  // the source cannot be split with certainty: write the listing's list
        refused,  // the definition cannot be converted
    };
    Outcome outcome = Outcome::derived;
    // Where one parameter's text stands in text: [from, to).
    struct Range {
        size_t from;
        size_t to;
    };
    std::string text;         // the new list (derived)
    // Each parameter's text within text, in the order of the identifier
    // list (derived), its white space made single blanks.
    std::vector<Range> parameters;
    std::vector<Span> names;  // each parameter's name in the identifier list
    std::vector<Span> taken;  // the stretches of the declarations that text holds
    std::vector<int> taken_by;  // the parameter whose declarator each stretch of taken holds
    std::string reason;       // why not derived: a message without its final newline

    // The text of parameter i (see parameters): a view of text.
    std::string_view parameter(size_t i) const;
};

// Derives the list of record's definition, whose identifier list is names
// and whose parameter declarations are [declarations, body_open) of file.
SourceParameters derive_source_parameters(EditedFile& file, const DeclRecord* record,
                                          const ParamList& names, const char* declarations,
                                          const char* body_open);

// Why record's definition, whose identifier list is names, cannot be
// converted: a macro makes part of that list (a message without its final
// newline, naming the macro); empty when the list is plain.
std::string identifier_list_refusal(EditedFile& file, const DeclRecord* record,
                                    const ParamList& names);

// The bodies of the object-like macros that the '#define name' lines of text
// give name (one per line); empty when there is none. A body that runs on
// past its line or holds a comment is given as "?".
std::vector<std::string> macro_bodies(const std::string& text, const std::string& name);

// True when a '#define name' line of text starts before offset and no
// '#undef name' line stands anywhere in it.
bool macro_defined_before(const std::string& text, const std::string& name, size_t offset);

// The texts of a listed parameter list separated at its outermost commas,
// each without surrounding blanks: views of listed.
std::vector<std::string_view> split_listed_parameters(const char* listed);

// Makes parameters hold the listed list: text a copy of listed, and each
// parameter where split_listed_parameters finds it.
void use_listed_parameters(SourceParameters* parameters, const char* listed);
