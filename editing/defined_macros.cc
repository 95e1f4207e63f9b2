#include "editing/defined_macros.h"

#include "support/text.h"

namespace {

// The first position from p on, before end, that is not a space or a tab.
size_t skip_spaces(std::string_view text, size_t p) {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
    return p;
}

}  // namespace

std::unordered_set<std::string> defined_macros(std::string_view text) {
    std::unordered_set<std::string> macros;
    // Each line in turn; a '#define' inside a comment counts too, which only
    // makes the check stricter.
    for (size_t line = 0; line < text.size();) {
        size_t p = skip_spaces(text, line);
        if (p < text.size() && text[p] == '#') {
            p = skip_spaces(text, p + 1);
            const std::string_view define = "define";
            if (text.size() - p > define.size() && text.substr(p, define.size()) == define &&
                !is_ident_char(text[p + define.size()])) {
                size_t name = skip_spaces(text, p + define.size());
                size_t name_end = name;
                while (name_end < text.size() && is_ident_char(text[name_end])) name_end++;
                if (name_end > name) macros.emplace(text.substr(name, name_end - name));
            }
        }
        size_t newline = text.find('\n', line);
        line = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    return macros;
}

std::string_view first_defined_macro(const std::unordered_set<std::string>& macros,
                                     const char* text) {
    for (const char* p = text; *p;) {
        if (!is_ident_char(*p)) {
            p++;
            continue;
        }
        const char* ident = p;
        while (is_ident_char(*p)) p++;
        std::string_view name(ident, p - ident);
        if (macros.count(std::string(name))) return name;
    }
    return {};
}
