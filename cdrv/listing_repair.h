// Mending the system compiler's aux-info listing into the form ansify and
// knrify read: definitions and implicit declarations get the lines the
// editing code works from, va_list parameters get their own name back, and
// qualifiers are written once.
#pragma once

#include <string>
#include <string_view>

#include "cdrv/source_cache.h"

// The listing with every declaration line mended, and with a relative
// compile directory in its header (the compiler writes ".") made absolute
// against compile_directory, the absolute directory the compiler ran in;
// null leaves the header as it is. Every other byte, malformed lines
// included, passes through unchanged. Each file the listing names is read
// through sources.
std::string repair_listing(std::string_view listing, SourceCache& sources,
                           const char* compile_directory);

// The header line of a listing ("/* compiled from: DIR */\n") with a
// relative DIR made absolute against compile_directory, which must be
// absolute; an absolute DIR, a directory holding a space and a line of
// another form stay as they are.
std::string absolute_header(std::string_view header, std::string_view compile_directory);

// For the definition of name that the compiler placed on line: the line of
// the first non-blank character after the declarator's last parameter list
// when that character is '{' or a letter (the body or the first old-style
// parameter declaration); otherwise line itself.
long definition_line(const CleanSource& source, long line, std::string_view name);

// For an implicit declaration of name, whose first call the compiler placed
// on line: the line of the '{' that opens the innermost block around that
// call and is the first '{' of its own line; otherwise line itself.
long implicit_line(const CleanSource& source, long line, std::string_view name);

// text with each qualifier written once in a run of qualifiers: the compiler
// writes those of a parameter twice ("const const int a"), which C89 forbids.
std::string without_doubled_qualifiers(std::string_view text);

// text with every va_list parameter, which the compiler writes as
// "__va_list_tag *", written as "va_list" again (keeping its name).
std::string restore_va_list(std::string_view text);
