// The names the file being edited defines as macros. Parameter lists come
// from the listing of another place (another file, or a later line), where
// such a name may be an ordinary identifier: written where the macro is in
// force, it would be expanded.
#pragma once

#include <string_view>

// Collects the names that the '#define' lines of the text in
// [orig_begin, orig_end) define, forgetting those of the previous file.
void collect_defined_macros();

// The first identifier of text that the file being edited defines as a
// macro, or empty when there is none.
std::string_view first_defined_macro(const char* text);
