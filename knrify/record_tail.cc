#include "knrify/record_tail.h"

#include <cstring>

#include "listing/aux_line.h"
#include "support/record_arena.h"
#include "listing/records.h"

// The comment after a definition's prototype:
//   " /* (NAMES) DECLARATIONS */"  or  " /* (NAMES) */"
static void read_trailer(DeclRecord* record, const char* p, const char* end) {
    static const char opener[] = " /* (";
    corrupt_unless(end - p >= 5 && memcmp(p, opener, 5) == 0);
    p += 5;
    const char* names_end = static_cast<const char*>(memchr(p, ')', end - p));
    corrupt_unless(names_end);
    record->formal_names = arena_copy(p, names_end - p);
    p = names_end + 1;
    corrupt_unless(p < end && *p == ' ');
    p++;
    if (p < end && *p == '*') {
        corrupt_unless(p + 1 < end && p[1] == '/');
        record->formal_decls = arena_copy("", 0);
        return;
    }
    const char* closer = p;
    while (closer + 1 < end && !(closer[0] == '*' && closer[1] == '/')) closer++;
    corrupt_unless(closer + 1 < end && closer[-1] == ' ');
    record->formal_decls = arena_copy(p, closer - 1 - p);
}

bool fill_knrify_tail(DeclRecord* record, const AuxDeclaration& line) {
    if (record->is_definition) {
        read_trailer(record, line.semicolon + 1, line.line_end);
        if (!record->is_prototyped && record->formal_names[0] == '\0') record->is_prototyped = 1;
    }
    return record->is_prototyped;
}
