// The names a file defines as macros. Parameter lists come from the listing
// of another place (another file, or a later line), where such a name may be
// an ordinary identifier: written where the macro is in force, it would be
// expanded.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// The names that the '#define' lines of text define.
std::unordered_set<std::string> defined_macros(std::string_view text);

// The names that every '#define' of text defining them makes a run of
// storage classes and qualifiers, or nothing ("#define LOCAL static",
// "#define reg register", "#define LOCAL"): before a declarator they leave
// its type as implicit as the words they stand for.
std::unordered_set<std::string> typeless_macros(std::string_view text);

// The first identifier of text that is one of macros, or empty when there
// is none.
std::string_view first_defined_macro(const std::unordered_set<std::string>& macros,
                                     const char* text);
