#include "check/unknown_lists.h"

#include <algorithm>
#include <string_view>

#include "editing/edited_file.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

constexpr std::string_view unknown = "(/* ??? */)";
constexpr std::string_view pinned = "()";

// The position before the blanks that end [begin, end).
size_t before_blanks(std::string_view text, size_t end) {
    while (end > 0 && is_white_space(text[end - 1])) end--;
    return end;
}

// The name of the pointer declarator "(*name)" that ends just before at in
// text (blanks between); empty when none does.
std::string pointer_name(std::string_view text, size_t at) {
    size_t close = before_blanks(text, at);
    if (close == 0 || text[close - 1] != ')') return "";
    size_t end = before_blanks(text, close - 1);
    size_t start = end;
    while (start > 0 && is_ident_char(text[start - 1])) start--;
    size_t star = before_blanks(text, start);
    if (start == end || star == 0 || text[star - 1] != '*') return "";
    return std::string(text.substr(start, end - start));
}

// True when a parameter list names a type the default promotions change,
// or ends in "...": a function pointer without its prototype is then
// another type.
bool promotes(std::string_view list) {
    if (list.find("...") != std::string_view::npos) return true;
    const char* end = list.data() + list.size();
    for (const char* word : {"char", "short", "float", "_Bool", "bool"})
        if (find_identifier(list.data(), end, word)) return true;
    return false;
}

std::string pin_inside(std::string_view content, const ListRules& rules);

// inside between parentheses.
std::string bracketed(const std::string& inside) {
    std::string list = "(";
    list += inside;
    list += ')';
    return list;
}

// A list nested in a pointer declarator, "(...)", named by its pointer
// (empty: none), as the comparison reads it; keep_unknown lets a list
// without a prototype stay one that matches any.
std::string pin_list(std::string_view list, const std::string& name, const ListRules& rules,
                     bool keep_unknown) {
    if (list == unknown) return std::string(keep_unknown ? unknown : pinned);
    std::string_view inside = list.substr(1, list.size() - 2);
    if (rules.old_text && rules.empties && !promotes(inside)) return std::string(unknown);
    if (!name.empty())
        for (const WrittenList& written : rules.written)
            if (written.name == name && same_tokens(written.list, inside))
                return std::string(unknown);
    return bracketed(pin_inside(inside, rules));
}

// content with each parameter list in it (a '(' right after a ')') read by
// pin_list.
std::string pin_inside(std::string_view content, const ListRules& rules) {
    std::string out;
    for (size_t at = 0; at < content.size(); at++) {
        size_t before = before_blanks(content, at);
        if (content[at] != '(' || before == 0 || content[before - 1] != ')') {
            out += content[at];
            continue;
        }
        const char* close = match_close_paren(content.data() + at, content.data() + content.size());
        if (!close) {
            out.append(content.substr(at));
            break;
        }
        size_t end = close - content.data() + 1;
        out += pin_list(content.substr(at, end - at), pointer_name(content, at), rules, false);
        at = end - 1;
    }
    return out;
}

}  // namespace

WrittenList written_list(std::string name, std::string_view list) {
    return {std::move(name), std::string(list)};
}

std::vector<WrittenList> written_pointer_lists(const EditedFile& file) {
    std::vector<WrittenList> lists;
    std::string_view clean(file.clean_begin, file.clean_end - file.clean_begin);
    for (const Replacement& r : file.edits.entries()) {
        // A pointer's list belongs to the pointer, or to nothing.
        if (r.kind != EditKind::other || r.owners.size() > 1 || r.text.empty() ||
            r.offset == 0 || r.end() >= clean.size() || clean[r.offset - 1] != '(')
            continue;
        bool empty = true;
        for (size_t i = r.offset; i < r.end(); i++) empty = empty && is_white_space(clean[i]);
        size_t close = r.end();
        while (close < clean.size() && is_white_space(clean[close])) close++;
        std::string name = pointer_name(clean, r.offset - 1);
        if (!r.owners.empty() && name != r.owners.front()) continue;
        if (empty && close < clean.size() && clean[close] == ')' && !name.empty())
            lists.push_back({name, r.text});
    }
    return lists;
}

std::string pin_unknown_lists(const std::string& function, const std::string& text,
                              bool definition, const ListRules& rules) {
    // One parenthesis: the function's own list, with no list nested in it.
    if (std::count(text.begin(), text.end(), '(') <= 1) return text;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = find_identifier(begin, end, function);
    const char* open = at ? skip_white_space(at + function.size(), end) : end;
    if (open == end || *open != '(') return text;
    std::vector<ParamList> lists = lists_forward(open, end);
    if (lists.empty()) return text;
    std::string_view view(text);
    auto group = [&](const ParamList& list) {
        return view.substr(list.open - begin, list.close - list.open + 1);
    };
    bool own_unknown = group(lists.front()) == unknown;
    // A declaration's returned pointer gets its list with the function's own.
    bool keep_returned = own_unknown && !definition && rules.old_text && !rules.empties;
    std::string out(begin, lists.front().open);
    const char* copied = lists.front().open;
    for (size_t i = 0; i < lists.size(); i++) {
        out.append(copied, lists[i].open);
        std::string_view list = group(lists[i]);
        if (i == 0) {
            out += own_unknown ? std::string(list)
                               : bracketed(pin_inside(list.substr(1, list.size() - 2), rules));
        } else {
            // A returned pointer's written list goes by the function's name.
            out += pin_list(list, function, rules, keep_returned);
        }
        copied = lists[i].close + 1;
    }
    out.append(copied, end);
    return out;
}

TextTypes pin_unknown_lists(const TextTypes& types, const ListRules& rules) {
    TextTypes pinned_types;
    for (const auto& [function, texts] : types) {
        FunctionTypes& into = pinned_types[function];
        for (const std::string& text : texts.definitions)
            into.definitions.push_back(pin_unknown_lists(function, text, true, rules));
        for (const std::string& text : texts.declarations)
            into.declarations.push_back(pin_unknown_lists(function, text, false, rules));
    }
    return pinned_types;
}
