#include "knrify/declaration_conversion.h"

#include <algorithm>
#include <cstring>

#include "common/diagnostics.h"
#include "common/name_table.h"
#include "common/output.h"
#include "common/paths.h"
#include "common/records.h"
#include "common/scanning.h"
#include "common/settings.h"
#include "common/text.h"
#include "knrify/definition_conversion.h"

const char* last_of_line(const char* line_start) {
    // The byte at clean_end holds the newline appended to a file that lacks
    // a final one, so a last line ends there.
    const char* p = line_start;
    while (p < clean_end && *p != '\n') p++;
    return p - 1;
}

namespace {

// Walks back from from, over the positions after limit, for the identifier
// name followed by '('. Returns the identifier's first position, or null when
// the walk reaches limit without a match.
const char* find_name_with_list(const char* from, const char* name, const char* limit) {
    size_t length = strlen(name);
    const char* p = from;
    if (p <= limit) return nullptr;
    for (;;) {
        while (!is_ident_char(*p)) {
            if (p - 1 <= limit) return nullptr;
            p--;
        }
        const char* last = p;
        while (p > limit && is_ident_char(*p)) p--;
        // An identifier that runs into text already dealt with is longer than
        // what is left of it, so it is not name.
        bool whole = !is_ident_char(*p);
        if (whole && static_cast<size_t>(last - p) == length && memcmp(p + 1, name, length) == 0 &&
            *skip_blanks_after(last) == '(')
            return p + 1;
        if (p <= limit) return nullptr;
    }
}

// Drops the contents of the list that opens at open, copying the text up to
// and including the '('. Returns the list's ')'.
const char* empty_list(const char* open) {
    int depth = 1;
    const char* p = open;
    while (depth > 0) {
        p++;
        expect_sane(p < clean_end);
        if (*p == '(') {
            depth++;
        } else if (*p == ')') {
            depth--;
        }
    }
    emit_through(open);
    clean_mark = p - 1;
    return p;
}

}  // namespace

void unprototype_declaration(DeclRecord* record, const char* line_start) {
    // A variadic definition keeps its prototype, and an empty list does not
    // match one with an ellipsis: the file would no longer compile.
    if (has_ellipsis(record->text)) {
        if (!opt_quiet)
            report("%s: %d: warning: declaration of %s not converted\n",
                   shorten_name(record->file->entry->key), record->line, "stdarg");
        return;
    }
    const char* name = record->func->key;
    run_conversion("%s: declaration of function `%s' not converted\n", name, [&] {
        // The search stays on the record's line: text before it belongs to
        // other declarations and statements, which may call the function.
        const char* limit = std::max(clean_mark, line_start - 1);
        const char* found = find_name_with_list(last_of_line(line_start), name, limit);
        expect_sane(found != nullptr);
        // A second occurrence on the line (a block-scope declaration and a
        // call, say) leaves it open which one is the declaration.
        expect_sane(!find_name_with_list(found - 1, name, limit));
        const char* open = skip_blanks_after(found + strlen(name) - 1);
        for (;;) {
            const char* close = empty_list(open);
            // A function returning a pointer to a function: "(*f(...))(...)".
            const char* after = skip_blanks_after(close);
            if (*after != ')') break;
            open = skip_blanks_after(after);
            if (*open != '(') break;
        }
        return true;
    });
}
