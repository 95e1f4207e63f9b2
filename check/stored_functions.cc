#include "check/stored_functions.h"

#include <algorithm>

#include "support/declarator.h"
#include "support/text.h"

namespace {

// The tab stops the compiler counts columns with.
constexpr int tab_width = 8;

// The offset in line of column, counted as the compiler shows a line: a tab
// runs to the next tab stop, and the continuation bytes of a UTF-8
// character take no column. line.size() when the line is shorter.
size_t offset_of_column(std::string_view line, int column) {
    int at = 1;
    for (size_t i = 0; i < line.size(); i++) {
        if ((line[i] & 0xC0) == 0x80) continue;
        if (at >= column) return i;
        at = line[i] == '\t' ? (at - 1) / tab_width * tab_width + tab_width + 1 : at + 1;
    }
    return line.size();
}

// True when the identifier that ends at offset end of line is called: a
// '(' follows it.
bool is_called(std::string_view line, size_t end) {
    const char* after = skip_white_space(line.data() + end, line.data() + line.size());
    return after < line.data() + line.size() && *after == '(';
}

}  // namespace

std::string function_at_caret(std::string_view line, int column) {
    if (column <= 0) return "";
    size_t at = offset_of_column(line, column);
    if (at < line.size() && line[at] == '=') at++;
    while (at < line.size() && (is_white_space(line[at]) || line[at] == '&' || line[at] == '('))
        at++;
    size_t end = at;
    while (end < line.size() && is_ident_char(line[end])) end++;
    std::string_view name = line.substr(at, end - at);
    if (!is_identifier_token(name) || is_called(line, end)) return "";
    return std::string(name);
}

namespace {

// Calls visit with the offset of each place where function stands on line
// as a value.
template <typename Visit>
void for_each_value_use(std::string_view line, std::string_view function, Visit&& visit) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    for (const char* at = find_identifier(begin, end, function); at;
         at = find_identifier(at + 1, end, function)) {
        size_t after = at - begin + function.size();
        if (is_called(line, after)) continue;
        const char* before = at;
        while (before > begin && is_white_space(before[-1])) before--;
        if (before > begin && before[-1] == '.') continue;
        if (before - begin >= 2 && before[-1] == '>' && before[-2] == '-') continue;
        visit(static_cast<size_t>(at - begin));
    }
}

// The identifier before the '(' that encloses offset of line, unclosed
// before it: the function called with what stands there; empty when none.
std::string_view enclosing_callee(std::string_view line, size_t offset) {
    int depth = 0;
    for (size_t at = offset; at-- > 0;) {
        if (line[at] == ')') depth++;
        if (line[at] != '(') continue;
        if (depth-- > 0) continue;
        size_t end = at;
        while (end > 0 && is_white_space(line[end - 1])) end--;
        size_t start = end;
        while (start > 0 && is_ident_char(line[start - 1])) start--;
        return line.substr(start, end - start);
    }
    return {};
}

}  // namespace

bool used_as_value(std::string_view line, std::string_view function) {
    bool used = false;
    for_each_value_use(line, function, [&](size_t) { used = true; });
    return used;
}

std::vector<std::string> callees_passed(std::string_view line, std::string_view function) {
    std::vector<std::string> callees;
    for_each_value_use(line, function, [&](size_t at) {
        std::string_view callee = enclosing_callee(line, at);
        if (is_identifier_token(callee) &&
            std::find(callees.begin(), callees.end(), callee) == callees.end())
            callees.emplace_back(callee);
    });
    return callees;
}

bool chosen_by_conditional(std::string_view line, std::string_view function) {
    bool chosen = false;
    for_each_value_use(line, function, [&](size_t at) {
        size_t before = at;
        while (before > 0 && is_white_space(line[before - 1])) before--;
        size_t after = at + function.size();
        while (after < line.size() && is_white_space(line[after])) after++;
        bool after_question = before > 0 && line[before - 1] == '?';
        bool before_colon = after < line.size() && line[after] == ':' &&
                            line.substr(0, at).find('?') != std::string_view::npos;
        bool after_colon = before > 0 && line[before - 1] == ':' &&
                           line.substr(0, before).find('?') != std::string_view::npos;
        chosen = chosen || after_question || before_colon || after_colon;
    });
    return chosen;
}

bool converted_by_cast(std::string_view line, std::string_view function) {
    bool cast = false;
    for_each_value_use(line, function, [&](size_t at) {
        size_t before = at;
        while (before > 0 && is_white_space(line[before - 1])) before--;
        if (before > 0 && line[before - 1] == '&') before--;
        while (before > 0 && is_white_space(line[before - 1])) before--;
        cast = cast || (before > 0 && line[before - 1] == ')');
    });
    return cast;
}
