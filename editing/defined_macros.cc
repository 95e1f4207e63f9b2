#include "editing/defined_macros.h"

#include <string>
#include <unordered_set>

#include "editing/output.h"
#include "support/text.h"

static std::unordered_set<std::string> defined_macros;

// The first position from p on, before end, that is not a space or a tab.
static const char* skip_spaces(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    return p;
}

void collect_defined_macros() {
    defined_macros.clear();
    // Each line in turn; a '#define' inside a comment counts too, which only
    // makes the check stricter.
    for (const char* line = orig_begin; line < orig_end;) {
        const char* p = skip_spaces(line, orig_end);
        if (p < orig_end && *p == '#') {
            p = skip_spaces(p + 1, orig_end);
            const std::string_view define = "define";
            if (static_cast<size_t>(orig_end - p) > define.size() &&
                std::string_view(p, define.size()) == define && !is_ident_char(p[define.size()])) {
                const char* name = skip_spaces(p + define.size(), orig_end);
                const char* name_end = name;
                while (name_end < orig_end && is_ident_char(*name_end)) name_end++;
                if (name_end > name) defined_macros.emplace(name, name_end - name);
            }
        }
        while (line < orig_end && *line != '\n') line++;
        line++;
    }
}

std::string_view first_defined_macro(const char* text) {
    for (const char* p = text; *p;) {
        if (!is_ident_char(*p)) {
            p++;
            continue;
        }
        const char* ident = p;
        while (is_ident_char(*p)) p++;
        std::string_view name(ident, p - ident);
        if (defined_macros.count(std::string(name))) return name;
    }
    return {};
}
