#include "editing/defined_macros.h"

#include "support/text.h"

std::unordered_set<std::string> defined_macros(std::string_view text) {
    std::unordered_set<std::string> macros;
    // Each line in turn; a '#define' inside a comment counts too, which only
    // makes the check stricter.
    for_each_line(text, [&](std::string_view line) {
        Directive directive = directive_of(line);
        if (directive.name != "define") return;
        size_t end = 0;
        while (end < directive.rest.size() && is_ident_char(directive.rest[end])) end++;
        if (end > 0) macros.emplace(directive.rest.substr(0, end));
    });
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
