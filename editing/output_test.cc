/*
 * Tests of the output buffer on texts loaded by LoadedText: copying old text by clean-copy
 * position, dropping text by moving clean_mark, keeping the remembered positions across growth,
 * and run_conversion keeping or discarding a whole conversion.
 */
#include "editing/output.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/edit_test_support.h"

namespace {

TEST(Output, EmitThroughCopiesTheTextNotTheCleanCopy) {
    // The comment is absent from the clean copy, so its presence in the output shows that the text
    // itself is copied.
    LoadedText loaded("int f(a) /* one */\nint a;\n");
    const char* open = loaded.find("(a)");
    emit_through(open);
    EXPECT_EQ(clean_mark, open);
    emit_through(open);  // nothing happens at the mark
    emit_text("int b");
    // Dropping "a": the next copy starts at the ')'.
    clean_mark = open + 1;
    emit_through(clean_end - 1);
    EXPECT_EQ(loaded.output(), "int f(int b) /* one */\nint a;\n");
    // Only the first count bytes are copied.
    EXPECT_EQ(emit_bytes("xy", 1), 1u);
    EXPECT_EQ(loaded.output(), "int f(int b) /* one */\nint a;\nx");
}

TEST(Output, PositionsBehindTheMarkAbort) {
    LoadedText loaded("abc");
    emit_through(loaded.find("c"));
    // A position before clean_mark aborts.
    EXPECT_DEATH(emit_through(loaded.find("a")), "");
}

TEST(Output, RewindSurvivesGrowth) {
    LoadedText loaded("abcdef");
    emit_through(loaded.find("c"));
    remember_positions();
    const char* block = out_begin;
    // Far more than the first capacity: the buffer moves.
    std::string long_text(5000, 'x');
    emit_text(long_text.c_str());
    emit_through(loaded.find("e"));
    EXPECT_NE(out_begin, block);
    EXPECT_EQ(loaded.output(), "abc" + long_text + "de");
    // The rewind is correct even though the buffer moved, because the saved end was rebuilt after
    // the move.
    rewind_positions();
    EXPECT_EQ(loaded.output(), "abc");
    emit_through(clean_end - 1);
    EXPECT_EQ(loaded.output(), "abcdef");
}

// A conversion that puts text in place of the word "old" on a line, or
// gives up (or refuses) after making output.
bool replace_old(const char* word, bool give_up, bool refuse) {
    emit_through(word - 1);
    emit_text("new");
    // word - 1 copied the blank before the word; word + 2 counts all three of its letters as dealt
    // with.
    clean_mark = word + 2;
    if (give_up) give_up_confused(word);
    return !refuse;
}

TEST(Output, RunConversionKeepsOrDiscardsTheWholeConversion) {
    struct Case {
        bool give_up, refuse;
        std::string output, errors;
    };
    const Case cases[] = {
        {false, false, "a new b\nold\n", ""},
        {true, false, "a old b\nold\n",
         "t.c: 1: warning: source too confusing\nprog: thing `f' not converted\n"},
        {false, true, "a old b\nold\n", "prog: thing `f' not converted\n"},
    };
    for (const Case& c : cases) {
        LoadedText loaded("a old b\nold\n");
        // Copies the leading "a" first, so the remembered positions lie after it and a rewind
        // keeps it.
        emit_through(clean_begin);
        testing::internal::CaptureStderr();
        bool done = run_conversion("%s: thing `%s' not converted\n", "f", [&] {
            return replace_old(loaded.find("old"), c.give_up, c.refuse);
        });
        std::string errors = testing::internal::GetCapturedStderr();
        // Copies the rest afterwards: after a rewind the old word is copied again from the
        // remembered mark.
        emit_through(clean_end - 1);
        EXPECT_EQ(done, !c.give_up && !c.refuse);
        EXPECT_EQ(loaded.output(), c.output);
        EXPECT_EQ(errors, c.errors);
    }
}

}  // namespace
