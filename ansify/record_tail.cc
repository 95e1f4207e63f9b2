#include "ansify/record_tail.h"

#include <cstring>

#include "listing/aux_line.h"
#include "support/record_arena.h"

TailResult fill_ansify_tail(DeclRecord* record, const AuxDeclaration& line) {
    record->is_implicit = line.style == 'I';
    record->is_static = memcmp(line.prototype, "static", 6) == 0;
    // The lists come rightmost first; pushing each in front leaves the
    // function's own list at the head.
    for (const ParamList& list : *line.lists) {
        FormalsList* node = static_cast<FormalsList*>(arena_alloc(sizeof(FormalsList)));
        node->text = arena_copy(list.open + 1, list.close - list.open - 1);
        node->next = record->formals;
        record->formals = node;
    }
    return TailResult::keep;
}
