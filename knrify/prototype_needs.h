// What makes a function keep its prototype: knrify leaves a declaration or
// definition as it was when emptying its lists would change what the
// compiler accepts. Both conversions ask here.
#pragma once

#include <string>

struct EditedFile;
struct SourceText;

// True when text contains "..." anywhere: a variadic function keeps its
// prototype, and an empty list does not match one with an ellipsis.
bool has_ellipsis(const char* text);

// The first attribute ("__attribute__" or "__attribute") written in the
// statement of file around [from, to]: from the ';', '{' or '}' before from
// to the ';' or '{' after to. Null when there is none. An attribute that
// names parameters (nonnull, access, format) makes the compiler reject the
// function once its prototype is gone.
const char* attribute_in_statement(const SourceText& file, const char* from, const char* to);

// The cause of a refusal for the attribute at position: "`__attribute__'
// may need the prototype".
std::string attribute_cause(const char* position);

// Reports, in one message that -q does not hide, that the what ("definition"
// or "declaration") of the function name, at position of file, is not
// converted, and cause; the running conversion adds no note of its own.
// Returns false, for the conversion to return.
bool refuse(EditedFile& file, const char* position, const char* what, const char* name,
            const std::string& cause);
