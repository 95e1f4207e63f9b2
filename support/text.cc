#include "support/text.h"

#include <cstring>

const char* find_substring(const char* text, const char* pattern) {
    if (*text == '\0') return nullptr;
    return strstr(text, pattern);
}
