#include "check/declared_types.h"

#include <cstring>

#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

// Runs of white space become one space.
std::string canonical(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (is_white_space(c)) {
            // A white-space run adds at most one space and none at the start; the trailing one is
            // popped below, so "\t int  f ( x ) \n" becomes "int f ( x )".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

void add_types(TextTypes& types, const TextTypes& more) {
    for (const auto& [function, added] : more) {
        FunctionTypes& into = types[function];
        // Texts are appended with duplicates kept; a function absent from types gets an entry.
        into.definitions.insert(into.definitions.end(), added.definitions.begin(),
                                added.definitions.end());
        into.declarations.insert(into.declarations.end(), added.declarations.begin(),
                                 added.declarations.end());
    }
}

TextTypes types_of(const SourceFile* source) {
    TextTypes types;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        // An implicit declaration is the compiler's guess, not a type the
        // text gives.
        if (r->is_implicit) continue;
        FunctionTypes& function = types[r->func->key];
        (r->is_definition ? function.definitions : function.declarations)
            .push_back(canonical(r->text));
    }
    return types;
}

namespace {

// The parameter lists of a declarator text of function, leftmost first, and
// its text outside them; false when the name or its lists are not there.
bool split_lists(const std::string& function, std::string_view text, std::string* outside,
                 std::vector<std::string>* lists) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = find_identifier(begin, end, function);
    if (!at) return false;
    const char* open = skip_white_space(at + function.size(), end);
    // The place find_identifier gives must be followed, past white space, by '(', or the text does
    // not split.
    if (open == end || *open != '(') return false;
    std::vector<ParamList> found = lists_forward(open, end);
    if (found.empty()) return false;
    const char* copied = begin;
    for (const ParamList& list : found) {
        // Each list's inside is cut out and its parentheses kept: when lists_forward gives both
        // lists "int" and "char" of "extern int (*f (int)) (char);", outside becomes "extern int
        // (*f ()) ();".
        outside->append(copied, list.open + 1);
        lists->push_back(canonical(std::string_view(list.open + 1, list.close - list.open - 1)));
        copied = list.close;
    }
    outside->append(copied, end);
    return true;
}

// True when two canonical parameter lists agree: the same text, except
// that a parenthesised list without a prototype, "(/* ??? */)", on either
// side matches any parenthesised group on the other.
bool lists_agree(std::string_view a, std::string_view b) {
    static const std::string_view unknown = "(/* ??? */)";
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool a_unknown = a.substr(i).starts_with(unknown);
        bool b_unknown = b.substr(j).starts_with(unknown);
        if ((a_unknown || b_unknown) && a[i] == '(' && b[j] == '(') {
            const char* a_close = match_close_paren(a.data() + i, a.data() + a.size());
            const char* b_close = match_close_paren(b.data() + j, b.data() + b.size());
            if (!a_close || !b_close) return false;
            i = a_close - a.data() + 1;
            j = b_close - b.data() + 1;
            continue;
        }
        if (a[i] != b[j]) return false;
        i++, j++;
    }
    // Both sides must end together: a list that is a prefix of the other disagrees.
    return i == a.size() && j == b.size();
}

// text, a canonical declaration text of function, with a void return type
// read as int when made_void holds function.
std::string int_for_void(const VoidReturns* made_void, const std::string& function,
                         const std::string& text) {
    if (!made_void || !made_void->count(function)) return text;
    for (const char* storage : {"extern void ", "static void "}) {
        std::string head = storage + function + " (";
        // The storage word is kept and " void" replaced: "extern void done (void);" gives "extern
        // " plus "int" plus the text from index 11, " done (void);", so "extern int done (void);".
        // Any other shape stays unchanged.
        if (text.starts_with(head))
            return std::string(storage, 7) + "int" + text.substr(strlen(storage) - 1);
    }
    return text;
}

// The first text of news that agrees with none of olds, or null.
const std::string* disagreeing(const std::string& function, const std::vector<std::string>& olds,
                               const std::vector<std::string>& news,
                               const VoidReturns* made_void) {
    for (const std::string& n : news) {
        // With no old texts of this kind any new text agrees; both sides go through int_for_void,
        // so a made-void "void" meets the old "int".
        bool agrees = olds.empty();
        for (const std::string& o : olds)
            agrees = agrees || same_declared_type(function, int_for_void(made_void, function, o),
                                                  int_for_void(made_void, function, n));
        if (!agrees) return &n;
    }
    return nullptr;
}

}  // namespace

bool same_declared_type(const std::string& function, std::string_view a, std::string_view b) {
    // Equal texts agree even where split_lists would not find the name.
    if (a == b) return true;
    std::string outside_a, outside_b;
    std::vector<std::string> lists_a, lists_b;
    if (!split_lists(function, a, &outside_a, &lists_a) ||
        !split_lists(function, b, &outside_b, &lists_b))
        return false;
    if (outside_a != outside_b || lists_a.size() != lists_b.size()) return false;
    static const std::string unknown = "/* ??? */";
    for (size_t i = 0; i < lists_a.size(); i++)
        if (lists_a[i] != unknown && lists_b[i] != unknown && !lists_agree(lists_a[i], lists_b[i]))
            return false;
    return true;
}

std::vector<TypeChange> changed_types(const TextTypes& old_types, const TextTypes& new_types,
                                      const VoidReturns* made_void) {
    std::vector<TypeChange> changes;
    // Only old functions are walked, so a function only the new text declares, such as an inserted
    // declaration, is never reported.
    for (const auto& [function, before] : old_types) {
        auto found = new_types.find(function);
        if (found == new_types.end()) {
            changes.push_back({function, "is no longer declared"});
            continue;
        }
        const FunctionTypes& after = found->second;
        if (!before.definitions.empty() && after.definitions.empty()) {
            changes.push_back({function, "is no longer defined"});
            continue;
        }
        const std::string* changed =
            disagreeing(function, before.definitions, after.definitions, made_void);
        // Declarations are compared only when the definitions agree, so each function gives at
        // most one change.
        if (!changed)
            changed = disagreeing(function, before.declarations, after.declarations, made_void);
        if (changed) changes.push_back({function, "would be declared `" + *changed + "'"});
    }
    return changes;
}
