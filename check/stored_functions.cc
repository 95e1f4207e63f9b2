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

// The offset in line where the blanks that end just before at begin.
size_t past_blanks_before(std::string_view line, size_t at) {
    while (at > 0 && is_white_space(line[at - 1])) at--;
    return at;
}

// The character before at in line, blanks aside; 0 when there is none.
char char_before(std::string_view line, size_t at) {
    at = past_blanks_before(line, at);
    return at > 0 ? line[at - 1] : 0;
}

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
        size_t before = past_blanks_before(line, at - begin);
        if (char_before(line, before) == '.') continue;
        if (char_before(line, before) == '>' && char_before(line, before - 1) == '-') continue;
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
        size_t after = at + function.size();
        while (after < line.size() && is_white_space(line[after])) after++;
        bool question_before = line.substr(0, at).find('?') != std::string_view::npos;
        char before = char_before(line, at);
        bool operand = before == '?' || (question_before && before == ':') ||
                       (question_before && after < line.size() && line[after] == ':');
        chosen = chosen || operand;
    });
    return chosen;
}

bool converted_by_cast(std::string_view line, std::string_view function) {
    bool cast = false;
    for_each_value_use(line, function, [&](size_t at) {
        size_t before = past_blanks_before(line, at);
        if (char_before(line, before) == '&') before--;
        cast = cast || char_before(line, before) == ')';
    });
    return cast;
}
