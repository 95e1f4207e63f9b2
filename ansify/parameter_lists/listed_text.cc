/*
 * Prepares texts taken from a listing before they are written into a file. has_varargs_marker
 * finds the old variable-argument identifier only as a whole word, writable_list_text empties each
 * list the compiler marked unknown, and free_of_macros refuses text naming a macro of the file,
 * warning at the record's line.
 */
#include "ansify/parameter_lists/listed_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "editing/defined_macros.h"
#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

bool has_varargs_marker(const char* text) {
    const size_t length = strlen(varargs_marker);
    // Searching again from at + 1 means a match inside a longer identifier does not hide a later
    // standalone one, as in "va_alistx, va_alist".
    for (const char* at = strstr(text, varargs_marker); at; at = strstr(at + 1, varargs_marker)) {
        bool joined_before = at > text && is_ident_char(at[-1]);
        // At the end of text, at[length] is the terminating NUL, which counts as a boundary.
        if (!joined_before && !is_ident_char(at[length])) return true;
    }
    return false;
}

std::string writable_list_text(std::string_view text) {
    const std::string_view unknown = unknown_list_marker;
    if (text == unknown) return "";
    std::string bracketed = "(";
    bracketed += unknown;
    bracketed += ')';
    std::string writable;
    for (size_t at = text.find(bracketed); at != std::string_view::npos; at = text.find(bracketed)) {
        writable.append(text.substr(0, at + 1));
        writable += ')';
        text.remove_prefix(at + bracketed.size());
    }
    writable.append(text);
    return writable;
}

bool free_of_macros(const SourceText& file, const char* text, const DeclRecord* record) {
    std::string_view macro = first_defined_macro(file.macros, text);
    if (macro.empty()) return true;
    warning_at(shorten_name(record->file->entry->key), record->line,
               "`%s' is a macro in this file\n", std::string(macro).c_str());
    return false;
}
