/*
 * Finds the macro names a text defines by walking its lines for '#define' directives and reading
 * the identifier that follows. defined_macros keeps every such name, while typeless_macros keeps
 * only names whose every definition is made of specifier words alone or is empty.
 * first_defined_macro then looks for any of a set's names among the identifiers of a declarator
 * text.
 */
#include "editing/defined_macros.h"

#include "support/c_declaration.h"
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
        // A '#define' with no name after it gives end == 0 and adds nothing.
        if (end > 0) macros.emplace(directive.rest.substr(0, end));
    });
    return macros;
}

std::unordered_set<std::string> typeless_macros(std::string_view text) {
    std::unordered_set<std::string> typeless, other;
    for_each_line(text, [&](std::string_view line) {
        Directive directive = directive_of(line);
        if (directive.name != "define") return;
        std::string_view rest = directive.rest;
        size_t end = 0;
        while (end < rest.size() && is_ident_char(rest[end])) end++;
        if (end == 0) return;
        std::string name(rest.substr(0, end));
        // A macro with parameters stands for no specifier.
        bool words_only = end == rest.size() || rest[end] != '(';
        // With nothing after the name, as in "#define LOCAL", no word is seen and words_only stays
        // true.
        for_each_token(rest.substr(end), [&](std::string_view word) {
            words_only = words_only && is_typeless_specifier(word);
        });
        (words_only ? typeless : other).insert(std::move(name));
    });
    // Erasing after the whole walk makes one other definition anywhere exclude the name, whatever
    // the order of the lines.
    for (const std::string& name : other) typeless.erase(name);
    return typeless;
}

std::string_view first_defined_macro(const std::unordered_set<std::string>& macros,
                                     const char* text) {
    // Identifiers are taken whole, so "sizes" or "my_size" never match a macro named "size".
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
