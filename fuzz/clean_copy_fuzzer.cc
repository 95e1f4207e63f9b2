// Fuzzes the clean copy: the text is cleaned in a heap block of exactly its
// size, so that the address sanitizer catches any access outside the range.
// Every byte either stays or becomes a space, and a byte is a newline after
// cleaning exactly when it was one before.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "editing/clean_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<char[]> text(new char[size]);
    if (size > 0) memcpy(text.get(), data, size);
    build_clean_copy(text.get(), text.get() + size);
    for (size_t i = 0; i < size; i++) {
        char before = static_cast<char>(data[i]);
        check(text[i] == before || text[i] == ' ', "a byte became neither itself nor a space");
        check((text[i] == '\n') == (before == '\n'), "a newline was lost or made");
    }
    return 0;
}
