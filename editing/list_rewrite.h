// What the rewrites of declarations and definitions share, in both
// programs: the end of a record's line, and parameter texts put in place of
// old text without losing a comment of the user's.
#pragma once

// The newline that ends the line holding position. Every text ends in one,
// at clean_end at the latest, so the walk cannot run off the text.
const char* end_of_line(const char* position);

// The line break of the text that ends in the newline at position: "\r\n"
// in a file written with carriage returns, else "\n".
const char* line_break_at(const char* newline);

// True when the text of the positions [from, to) equals their clean copy:
// code and white space only, no comment, literal or preprocessing line.
bool holds_only_code(const char* from, const char* to);

// True when the text at the clean-copy position is a '#' that is the first
// non-blank of its line: a preprocessing line (or, rarely, a comment line
// that looks like one, which callers refuse as well).
bool starts_directive(const char* position);

// Emits the text of [from, to) with every character of code blanked, so
// that its comments and line breaks stay where they were. Gives up when the
// stretch holds a literal, which blanking would break, or a preprocessing
// line, whose meaning would be lost with the code it governs.
void emit_comments_of(const char* from, const char* to);

// Puts formals between the '(' at open and the ')' at close: emits the text
// through open and formals, then the comments that stood between the
// parentheses (gives up as emit_comments_of does); the old code there is
// dropped, and the text from close on is copied later.
void replace_list_contents(const char* open, const char* close, const char* formals);
