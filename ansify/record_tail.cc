#include "ansify/record_tail.h"

#include <cstring>
#include <string_view>

#include "listing/aux_line.h"
#include "support/record_arena.h"

// The header a library listing notes after a declaration, " /* <stdio.h> */"
// ending the line; null when the line notes none.
static const char* noted_header(const AuxDeclaration& line) {
    std::string_view trailer(line.semicolon + 1, line.line_end - line.semicolon - 1);
    if (!trailer.ends_with("> */")) return nullptr;
    size_t open = trailer.rfind(" /* <");
    if (open == std::string_view::npos) return nullptr;
    std::string_view name = trailer.substr(open + 5, trailer.size() - 4 - open - 5);
    if (name.empty() || name.find_first_of(" <>*") != std::string_view::npos) return nullptr;
    return arena_copy(name.data(), name.size());
}

TailResult fill_ansify_tail(DeclRecord* record, const AuxDeclaration& line) {
    record->is_implicit = line.style == 'I';
    record->is_static = memcmp(line.prototype, "static", 6) == 0;
    record->header = noted_header(line);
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
