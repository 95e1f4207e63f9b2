#include "ansify/insertions/local_plan.h"

#include <string_view>
#include <vector>

#include "editing/block_brace.h"
#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/text.h"

namespace {

// The '{' that opens the body of the definition whose line starts at
// line_start: the first one outside parentheses from there on. Gives up
// when something other than a header's or parameter declarations' text
// comes first.
const char* body_brace(EditedFile& file, const char* line_start) {
    int depth = 0;
    for (const char* p = line_start;; p++) {
        file.expect_sane(p < file.clean_end && *p != '}' && *p != '=', p);
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        if (*p != '{' || depth != 0) continue;
        std::string_view clean(file.clean_begin, file.clean_end - file.clean_begin);
        file.expect_sane(opens_block(clean, p - file.clean_begin), p);
        return p;
    }
}

// The '}' that closes the block opened at open.
const char* block_close(EditedFile& file, const char* open) {
    int depth = 0;
    for (const char* p = open;; p++) {
        file.expect_sane(p < file.clean_end, open);
        if (*p == '{') depth++;
        if (*p == '}' && --depth == 0) return p;
    }
}

// True when the clean copy between open and close calls name: the name as a
// whole identifier followed by '(', not a member selected by '.' or "->".
bool calls_by_name(const char* open, const char* close, std::string_view name) {
    std::string_view body(open, close - open);
    for (size_t at = body.find(name); at != std::string_view::npos; at = body.find(name, at + 1)) {
        size_t end = at + name.size();
        if (is_ident_char(body[at - 1]) || (end < body.size() && is_ident_char(body[end]))) continue;
        size_t next = end;
        while (next < body.size() && is_white_space(body[next])) next++;
        if (next == body.size() || body[next] != '(') continue;
        size_t before = at;
        while (before > 0 && is_white_space(body[before - 1])) before--;
        if (body[before - 1] == '.' || (body[before - 1] == '>' && body[before - 2] == '-')) continue;
        return true;
    }
    return false;
}

// The implicit records of the file that local declarations serve, one per
// function, leaving out the functions defined in the file before line.
std::vector<const DeclRecord*> implicit_calls(const SourceFile* source, int line) {
    std::vector<const DeclRecord*> calls;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition) continue;
        const DeclRecord* linked = r->definition;
        if (linked->file == source && linked->is_definition && linked->line < line) continue;
        bool seen = false;
        for (const DeclRecord* c : calls) seen = seen || c->func == r->func;
        if (!seen) calls.push_back(r);
    }
    return calls;
}

}  // namespace

LocalPlan plan_local(EditedFile& file, const DeclRecord* definition, const char* line_start) {
    LocalPlan plan;
    std::vector<const DeclRecord*> calls = implicit_calls(definition->file, definition->line);
    if (calls.empty()) return plan;
    plan.open = body_brace(file, line_start);
    plan.close = block_close(file, plan.open);
    int first_line = file.line_number_at(plan.open);
    int last_line = file.line_number_at(plan.close);
    for (const DeclRecord* r : calls) {
        bool first_call_here = r->line >= first_line && r->line <= last_line;
        if (first_call_here ||
            (r->line < first_line && calls_by_name(plan.open, plan.close, r->func->key)))
            plan.calls.push_back(r);
    }
    return plan;
}
