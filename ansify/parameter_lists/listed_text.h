// Checks on the texts that come from a listing (a prototype, a parameter
// list) before ansify writes them into a file.
#pragma once

#include <string>
#include <string_view>

struct DeclRecord;
struct SourceText;

// The identifier of the old variable-argument convention; functions written
// with it are never converted.
inline constexpr char varargs_marker[] = "va_alist";

// True when varargs_marker occurs in text as a whole identifier.
bool has_varargs_marker(const char* text);

// The compiler's mark for a parameter list it knows nothing of: a function
// type declared without a prototype.
inline constexpr char unknown_list_marker[] = "/* ??? */";

// A parameter list text from the listing as it may be written into a file:
// each list the compiler marked unknown, the whole text or a parenthesised
// one within it, is left empty, "()", as the author wrote it. The mark is
// not C: under C23 an empty list means "(void)", and no compiler reads the
// comment.
std::string writable_list_text(std::string_view text);

// True when no identifier of text, which comes from the listing and is to be
// written into file for record, is a macro of file; otherwise false, after a
// warning naming the macro at the line of record.
bool free_of_macros(const SourceText& file, const char* text, const DeclRecord* record);
