#include "knrify/parameter_texts.h"

#include <cstring>
#include <string_view>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "support/text.h"

namespace {

// The character before position that is not white space, or 0 when there
// is none from begin on.
char previous_nonblank(const char* begin, const char* position) {
    for (const char* p = position - 1; p >= begin; p--)
        if (!is_white_space(*p)) return *p;
    return 0;
}

// The identifier that ends just before position (blanks skipped), or empty.
std::string_view identifier_ending_before(const char* begin, const char* position) {
    const char* end = position;
    while (end > begin && is_white_space(end[-1])) end--;
    const char* start = end;
    while (start > begin && is_ident_char(start[-1])) start--;
    return std::string_view(start, end - start);
}

// True when the '(' at open begins the parameter list of a function
// declarator: it follows a ')' or the parameter's name.
bool opens_function_list(const char* begin, const char* open, std::string_view name) {
    return previous_nonblank(begin, open) == ')' || identifier_ending_before(begin, open) == name;
}

// The position after the group that opens at p ('(' or '['), within end.
const char* after_group(const char* p, const char* end) {
    if (p >= end) return end;
    size_t close = group_close(0, end - p, [&](size_t i) {
        return p[i] == '(' || p[i] == '[' ? 1 : p[i] == ')' || p[i] == ']' ? -1 : 0;
    });
    return close < static_cast<size_t>(end - p) ? p + close + 1 : end;
}

// The elements of the list [open, close], split at the commas outside
// parentheses, brackets and braces, with the blanks around them left out.
// A list of blanks has none.
std::vector<std::string_view> elements_of(const char* open, const char* close) {
    std::vector<std::string_view> elements;
    for_each_element(open + 1, close, Braces::nest, [&](const char* from, const char* to) {
        elements.emplace_back(from, to - from);
    });
    return elements;
}

// The names of the listing's identifier list "a, b, c".
std::vector<std::string_view> names_of(const char* names) {
    std::vector<std::string_view> result;
    for_each_element(names, names + strlen(names), Braces::plain,
                     [&](const char* from, const char* to) { result.emplace_back(from, to - from); });
    return result;
}

}  // namespace

const char* unmovable_content(const SourceText& file, const ParamList& list, const char** where) {
    for (const char* p = list.open + 1; p < list.close; p++) {
        *where = p;
        // A literal's closing quote stays in the clean copy.
        if (*p == '"' || *p == '\'') return "a literal in its parameter list";
        if (starts_directive(file, p)) return "a preprocessing line in its parameter list";
    }
    return nullptr;
}

std::string_view declared_name(const char* text, size_t size, std::string_view name) {
    const char* end = text + size;
    std::string_view last;
    for (const char* p = text; p < end;) {
        if (*p == '[' || (*p == '(' && opens_function_list(text, p, name))) {
            p = after_group(p, end);
        } else if (is_ident_char(*p) && !is_digit(*p)) {
            const char* start = p;
            while (p < end && is_ident_char(*p)) p++;
            last = std::string_view(start, p - start);
        } else {
            p++;
        }
    }
    return last;
}

std::string old_style_text(const char* text, size_t size, std::string_view name) {
    const char* end = text + size;
    std::string result;
    for (const char* p = text; p < end;) {
        if (*p == '(' && opens_function_list(text, p, name)) {
            result += "()";
            p = after_group(p, end);
        } else if (is_white_space(*p)) {
            while (p < end && is_white_space(*p)) p++;
            if (!result.empty() && p < end) result += ' ';
        } else {
            result += *p++;
        }
    }
    return result;
}

bool parameter_texts(const ParamList& own, const char* names,
                     std::vector<std::string>* declarations, ParameterTextsRefusal* refusal) {
    if (const char* brace = static_cast<const char*>(memchr(own.open, '{', own.close - own.open))) {
        *refusal = {"a structure defined in its parameter list", brace};
        return false;
    }
    std::vector<std::string_view> elements = elements_of(own.open, own.close);
    std::vector<std::string_view> expected = names_of(names);
    if (expected.empty() && elements.size() == 1 && elements[0] == "void") return true;
    if (elements.size() != expected.size()) {
        *refusal = {"its parameter list holds " + std::to_string(elements.size()) +
                        " parameters, the compiler saw " + std::to_string(expected.size()) +
                        " (a macro?)",
                    own.open};
        return false;
    }
    for (size_t i = 0; i < elements.size(); i++) {
        std::string_view element = elements[i];
        std::string_view found = declared_name(element.data(), element.size(), expected[i]);
        if (found != expected[i]) {
            std::string reason = backquoted(element);
            reason += " does not declare ";
            reason += backquoted(expected[i]);
            reason += ", the compiler's name of parameter ";
            reason += std::to_string(i + 1);
            *refusal = {reason, element.data()};
            return false;
        }
        declarations->push_back(old_style_text(element.data(), element.size(), expected[i]) + ";");
    }
    return true;
}
