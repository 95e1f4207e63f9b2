#include "editing/source_text.h"

#include <string_view>
#include <unordered_map>

#include "editing/clean_text.h"
#include "editing/defined_macros.h"
#include "support/paths.h"

namespace {

// A file's text as last read, with its clean copy (guard byte, copy,
// newline, NUL) and the macros it defines. The probes before the
// conversion and the conversion itself each build an edited file of the
// same file, mostly from the same text: the copy and the macros are made
// once per text.
struct CleanedText {
    unsigned long serial = 0;  // of the run's cleaned texts: one per text
    std::string text;          // without the spare newline
    std::string clean_buffer;
    bool cleaned_whole = false;
    std::unordered_set<std::string> macros;
    std::unordered_set<std::string> typeless_macros;
};

// The cleaned texts of the run, by absolute file name.
std::unordered_map<std::string, CleanedText>& cleaned_texts() {
    static auto* texts = new std::unordered_map<std::string, CleanedText>;
    return *texts;
}

// The cleaned text of path for text (its bytes and the spare newline).
const CleanedText& cleaned_text(const char* path, const std::string& text) {
    CleanedText& cleaned = cleaned_texts()[path];
    size_t size = text.size() - 1;
    if (!cleaned.clean_buffer.empty() && std::string_view(text.data(), size) == cleaned.text)
        return cleaned;
    static unsigned long serials = 0;
    cleaned.serial = ++serials;
    cleaned.text.assign(text, 0, size);
    cleaned.clean_buffer.clear();
    cleaned.clean_buffer.reserve(size + 3);
    cleaned.clean_buffer.push_back(' ');
    cleaned.clean_buffer.append(text);
    cleaned.clean_buffer.push_back('\0');
    char* begin = cleaned.clean_buffer.data() + 1;
    // A text that ends inside a literal or comment is cleaned up to its end:
    // the conversions see the rest as white space and give up there.
    cleaned.cleaned_whole = build_clean_copy(begin, begin + size);
    cleaned.macros = defined_macros(text);
    cleaned.typeless_macros = typeless_macros(text);
    return cleaned;
}

}  // namespace

SourceText::SourceText(const char* path, std::string source)
    : path(path), shown_name(shorten_name(path)), text(std::move(source)) {
    size_t size = text.size();
    text.push_back('\n');
    const CleanedText& cleaned = cleaned_text(path, text);
    text_serial = cleaned.serial;
    clean_buffer = cleaned.clean_buffer;
    cleaned_whole = cleaned.cleaned_whole;
    macros = cleaned.macros;
    typeless_macros = cleaned.typeless_macros;
    clean_begin = clean_buffer.data() + 1;
    clean_end = clean_begin + size;
}
