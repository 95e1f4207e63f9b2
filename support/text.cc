#include "support/text.h"

#include <cstring>

const char* find_substring(const char* text, const char* pattern) {
    if (*text == '\0') return nullptr;
    return strstr(text, pattern);
}

std::string_view line_of_text(std::string_view text, int line) {
    size_t start = 0;
    for (int at = 1; at < line; at++) {
        start = text.find('\n', start);
        if (start == std::string_view::npos) return {};
        start++;
    }
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}
