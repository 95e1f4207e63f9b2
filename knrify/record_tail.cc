/*
 * Completes a listing record for knrify. For a definition, it parses the comment the listing
 * writes after the prototype into arena copies of the parameter names and old-style declarations,
 * and a comment of any other shape marks the line corrupt. The record is then kept or dropped by
 * whether it is prototyped. Declarations never read a trailer, so their names and declarations
 * stay null.
 */
#include "knrify/record_tail.h"

#include <cstring>

#include "listing/aux_line.h"
#include "support/record_arena.h"

// The comment after a definition's prototype:
//   " /* (NAMES) DECLARATIONS */"  or  " /* (NAMES) */"
// False when the text from p to end is not of that form.
static bool read_trailer(DeclRecord* record, const char* p, const char* end) {
    static const char opener[] = " /* (";
    if (!(end - p >= 5 && memcmp(p, opener, 5) == 0)) return false;
    p += 5;
    const char* names_end = static_cast<const char*>(memchr(p, ')', end - p));
    if (!names_end) return false;
    record->formal_names = arena_copy(p, names_end - p);
    p = names_end + 1;
    // Exactly one space must follow the closing parenthesis of the names; "(a)int a;" is rejected
    // here.
    if (!(p < end && *p == ' ')) return false;
    p++;
    if (p < end && *p == '*') {
        if (!(p + 1 < end && p[1] == '/')) return false;
        record->formal_decls = arena_copy("", 0);
        return true;
    }
    const char* closer = p;
    while (closer + 1 < end && !(closer[0] == '*' && closer[1] == '/')) closer++;
    if (!(closer + 1 < end && closer[-1] == ' ')) return false;
    record->formal_decls = arena_copy(p, closer - 1 - p);
    return true;
}

TailResult fill_knrify_tail(DeclRecord* record, const AuxDeclaration& line) {
    if (record->is_definition) {
        if (!read_trailer(record, line.semicolon + 1, line.line_end)) return TailResult::corrupt;
        // An old-style definition whose name list is empty has nothing to convert, so it is
        // treated as prototyped and kept.
        if (!record->is_prototyped && record->formal_names[0] == '\0') record->is_prototyped = true;
    }
    return record->is_prototyped ? TailResult::keep : TailResult::drop;
}
