#include "editing/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string_view clean(const SourceText& text) {
    return std::string_view(text.clean_begin, text.clean_end - text.clean_begin);
}

// A file read again with the same text shares the clean copy's work; read
// with another text (the file changed between two readings) it gets its
// own, never the old one's.
TEST(SourceText, TheCleanCopyFollowsTheTextRead) {
    const char* path = "/nonexistent/source_text_test.c";
    SourceText first(path, "int a; /* one */\n#define ONE 1\n");
    SourceText again(path, "int a; /* one */\n#define ONE 1\n");
    SourceText changed(path, "int b; /* two */\n#define TWO 2\n");
    EXPECT_EQ(again.text_serial, first.text_serial);
    EXPECT_NE(changed.text_serial, first.text_serial);
    EXPECT_EQ(clean(again), clean(first));
    EXPECT_EQ(clean(changed).substr(0, 7), "int b; ");
    EXPECT_EQ(changed.macros.count("TWO"), 1u);
    EXPECT_EQ(changed.macros.count("ONE"), 0u);
    // Each owns its copy: positions in it name its own text.
    EXPECT_NE(again.clean_begin, first.clean_begin);
    EXPECT_EQ(changed.text_at(changed.clean_begin + 4), 'b');
}

}  // namespace
