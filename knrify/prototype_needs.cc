/*
 * Holds the checks that the declaration and definition conversions share before emptying a
 * function's lists. It searches the text for an ellipsis and scans the whole statement around a
 * declarator in the file's clean copy for an attribute keyword. A refusal is reported as a loud
 * warning and the file is marked as having reported one. refuse then returns false, so a
 * conversion can return its result directly.
 */
#include "knrify/prototype_needs.h"

#include <cstring>
#include <string>

#include "editing/edited_file.h"
#include "support/diagnostics.h"
#include "support/text.h"

bool has_ellipsis(const char* text) {
    return strstr(text, "...") != nullptr;
}

const char* attribute_in_statement(const SourceText& file, const char* from, const char* to) {
    const char* start = from;
    // Stops just after the nearest ';', '{' or '}', so attributes that belong to earlier
    // statements or structure bodies are not seen.
    while (start > file.clean_begin && start[-1] != ';' && start[-1] != '{' && start[-1] != '}')
        start--;
    const char* end = to;
    while (end < file.clean_end && *end != ';' && *end != '{') end++;
    static const char attribute[] = "__attribute";
    const size_t length = sizeof attribute - 1;
    // The byte before a match must not be an identifier character, so a name like my__attribute_x
    // is passed over. The prefix "__attribute" matches both spellings.
    for (const char* p = start; p + length <= end; p++)
        if ((p == file.clean_begin || !is_ident_char(p[-1])) && memcmp(p, attribute, length) == 0)
            return p;
    return nullptr;
}

std::string attribute_cause(const char* position) {
    const char* end = position;
    while (is_ident_char(*end)) end++;
    return backquoted(std::string_view(position, end - position)) + " may need the prototype";
}

bool refuse(EditedFile& file, const char* position, const char* what, const char* name,
            const std::string& cause) {
    loud_warning_at(file.shown_name, file.line_number_at(position),
                    "%s of function `%s' not converted: %s\n", what, name, cause.c_str());
    file.mark_refusal_reported();
    return false;
}
