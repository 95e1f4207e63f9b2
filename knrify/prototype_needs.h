// What makes a function keep its prototype: knrify leaves a declaration or
// definition as it was when emptying its lists would change what the
// compiler accepts. Both conversions ask here.
#pragma once

struct EditedFile;

// True when text contains "..." anywhere: a variadic function keeps its
// prototype, and an empty list does not match one with an ellipsis.
bool has_ellipsis(const char* text);

// The first attribute ("__attribute__" or "__attribute") written in the
// statement of file around [from, to]: from the ';', '{' or '}' before from
// to the ';' or '{' after to. Null when there is none. An attribute that
// names parameters (nonnull, access, format) makes the compiler reject the
// function once its prototype is gone.
const char* attribute_in_statement(const EditedFile& file, const char* from, const char* to);

// Warns, unless -q, that the attribute at position keeps the prototype of
// the function whose statement holds it.
void report_attribute(EditedFile& file, const char* position);
