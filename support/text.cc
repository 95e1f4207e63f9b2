#include "support/text.h"

#include <cstring>

#include "support/memory.h"

const char* find_substring(const char* text, const char* pattern) {
    if (*text == '\0') return nullptr;
    return strstr(text, pattern);
}

StringList* push_string(const char* text, StringList* list) {
    StringList* node = static_cast<StringList*>(alloc_or_exit(sizeof(StringList)));
    node->text = text;
    node->next = list;
    return node;
}
