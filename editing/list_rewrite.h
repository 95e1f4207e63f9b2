// What the rewrites of declarations and definitions share, in both
// programs: the end of a record's line, and parameter texts put in place of
// old text without losing a comment of the user's.
#pragma once

#include <string>

struct EditedFile;
struct SourceText;

// The newline that ends the line holding position. Every text ends in one,
// at clean_end at the latest, so the walk cannot run off the text.
const char* end_of_line(EditedFile& file, const char* position);

// The last character of the line that starts at line_start: the one before
// the newline that ends it, or before clean_end on a last line without one.
const char* last_of_line(const SourceText& file, const char* line_start);

// The line break of the text that ends in the newline at position: "\r\n"
// in a file written with carriage returns, else "\n".
const char* line_break_at(const SourceText& file, const char* newline);

// True when the text of the positions [from, to) equals their clean copy:
// code and white space only, no comment, literal or preprocessing line.
bool holds_only_code(const SourceText& file, const char* from, const char* to);

// True when the text at the clean-copy position is a '#' that is the first
// non-blank of its line: a preprocessing line (or, rarely, a comment line
// that looks like one, which callers refuse as well).
bool starts_directive(const SourceText& file, const char* position);

// The text of [from, to) with every character of code blanked, so that its
// comments and line breaks stay where they were. Gives up when the stretch
// holds a literal, which blanking would break, or a preprocessing line,
// whose meaning would be lost with the code it governs.
std::string comments_of(EditedFile& file, const char* from, const char* to);

// Puts formals between the '(' at open and the ')' at close, followed by the
// comments that stood between the parentheses (gives up as comments_of
// does); the old code there is dropped.
void replace_list_contents(EditedFile& file, const char* open, const char* close,
                           const std::string& formals);
