#include "ansify/definition_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"

static bool is_extern_definition(const DeclRecord* r) { return r->is_definition && !r->is_static; }

static bool from_syscalls(const DeclRecord* r) { return is_syscalls_file(r->file); }

static const char* file_name_of(const DeclRecord* r) { return shorten_name(r->file->entry->key); }

static void report_conflict_line(const DeclRecord* r) {
    info("    %s(%d): %s\n", file_name_of(r), r->line, r->text);
}

// The declaration as shown when the library listing lacks it: its text from
// behind "extern " with "???);" in place of everything after the name and
// the two characters behind it.
static std::string without_parameters(const DeclRecord* declaration) {
    std::string text = declaration->text;
    const char* name = declaration->func->key;
    size_t at = text.find(name);
    if (at != std::string::npos) {
        size_t cut = std::min(at + strlen(name) + 2, text.size());
        text.replace(cut, std::string::npos, "??\?);");
    }
    return text.size() > 7 ? text.substr(7) : std::string();
}

DeclRecord* find_extern_definition(DeclRecord* first, DeclRecord* declaration) {
    for (DeclRecord* r = first; r; r = r->next_same_func)
        if (is_extern_definition(r) && r->file == declaration->file) return r;

    const char* name = declaration->func->key;
    DeclRecord* candidate = nullptr;
    bool conflict = false;
    for (DeclRecord* r = first; r; r = r->next_same_func) {
        if (!is_extern_definition(r)) continue;
        if (!candidate) {
            candidate = r;
        } else if (from_syscalls(r)) {
            // A source file's definition beats the library listing.
        } else if (from_syscalls(candidate)) {
            candidate = r;
        } else {
            if (!conflict) {
                note("conflicting extern definitions of '%s'\n", name);
                info("declarations of '%s' will not be converted\n", name);
                info("conflict list for '%s' follows:\n", name);
                report_conflict_line(candidate);
                conflict = true;
            }
            report_conflict_line(r);
        }
    }
    if (conflict) return nullptr;
    if (candidate) return candidate;

    for (DeclRecord* r = first; r; r = r->next_same_func) {
        if (r->is_definition || r->is_static || !r->is_prototyped) continue;
        warning("using formals list from %s(%d) for function `%s'\n", file_name_of(r), r->line,
                name);
        return r;
    }

    if (in_system_include_dir(declaration->file->entry->key))
        info_at(file_name_of(declaration), declaration->line,
                "`%s' used but missing from SYSCALLS\n", without_parameters(declaration).c_str());
    return nullptr;
}

DeclRecord* find_static_definition(DeclRecord* declaration) {
    DeclRecord* found = nullptr;
    int count = 0;
    for (DeclRecord* r = declaration->func->first_decl; r; r = r->next_same_func) {
        if (r->is_definition && r->is_static && r->file == declaration->file) {
            found = r;
            count++;
        }
    }
    if (count == 1) return found;
    const char* name = declaration->func->key;
    if (count == 0) {
        warning("no static definition for `%s' in file `%s'\n", name, file_name_of(declaration));
    } else {
        note("multiple static defs of `%s' in file `%s'\n", name, file_name_of(declaration));
    }
    return nullptr;
}

void connect_declarations(NameEntry* entry) {
    DeclRecord* first = entry->first_decl;
    for (DeclRecord* r = first; r; r = r->next_same_func)
        if (r->is_prototyped) r->definition = r;

    // One search serves every extern declaration of the name, in all files.
    bool searched = false;
    DeclRecord* extern_supplier = nullptr;
    for (DeclRecord* r = first; r; r = r->next_same_func) {
        if (r->is_definition || r->is_static || r->definition) continue;
        if (!searched) {
            extern_supplier = find_extern_definition(first, r);
            searched = true;
        }
        r->definition = extern_supplier;
    }

    // One search per file serves its static declarations; searched_none
    // marks those whose name and file were searched in vain.
    DeclRecord searched_none{};
    for (DeclRecord* r = first; r; r = r->next_same_func) {
        if (r->is_definition || !r->is_static || r->definition) continue;
        DeclRecord* found = find_static_definition(r);
        r->definition = found ? found : &searched_none;
        for (DeclRecord* later = r->next_same_func; later; later = later->next_same_func)
            if (!later->is_definition && later->is_static && !later->definition &&
                later->file == r->file)
                later->definition = r->definition;
    }

    for (DeclRecord* r = first; r; r = r->next_same_func)
        if (r->definition == &searched_none) r->definition = nullptr;
}
