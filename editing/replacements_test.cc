#include "editing/replacements.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/edit_test_support.h"

namespace {

TEST(Replacements, ApplyCopiesTheTextAroundThem) {
    Replacements edits;
    std::string text = "int f(a) /* one */\nint a;\n";
    // Added out of order; applied in the order of their offsets.
    EXPECT_TRUE(edits.add({text.find("int a;"), 7, ""}));
    EXPECT_TRUE(edits.add({text.find("a)"), 1, "int b"}));
    EXPECT_EQ(edits.apply(text), "int f(int b) /* one */\n");
    EXPECT_EQ(edits.end(), text.size());
    EXPECT_EQ(Replacements().apply(text), text);
}

TEST(Replacements, OverlapsAreRefused) {
    const struct {
        Replacement later;
        bool fits;
    } cases[] = {
        {{2, 2, "x"}, false},  // the same stretch
        {{3, 3, "x"}, false},  // cuts into it
        {{0, 3, "x"}, false},  // covers its start
        {{3, 0, "x"}, false},  // inserts inside it
        {{2, 0, "x"}, false},  // inserts where it begins, added after it
        {{4, 0, "x"}, true},   // inserts at its end
        {{0, 2, "x"}, true},   // ends where it begins
        {{4, 1, "x"}, true},   // begins where it ends
    };
    for (const auto& c : cases) {
        Replacements edits;
        ASSERT_TRUE(edits.add({2, 2, "ab"}));
        EXPECT_EQ(edits.add(c.later), c.fits) << c.later.offset << "+" << c.later.length;
        EXPECT_EQ(edits.entries().size(), c.fits ? 2u : 1u);
    }
}

TEST(Replacements, InsertionsAtOnePlaceKeepTheirOrder) {
    Replacements edits;
    EXPECT_TRUE(edits.add({1, 0, "1"}));
    EXPECT_TRUE(edits.add({1, 0, "2"}));
    // An insertion added first goes before a replacement at the same place.
    EXPECT_TRUE(edits.add({1, 1, "3"}));
    EXPECT_EQ(edits.apply("abc"), "a123c");
}

// A conversion that puts text in place of the word "old" on a line, or
// gives up (or refuses) after making its edit.
bool replace_old(EditedFile& file, const char* word, bool give_up, bool refuse) {
    file.replace(word, word + 3, "new");
    if (give_up) file.give_up_confused(word);
    return !refuse;
}

TEST(Replacements, RunConversionKeepsOrDiscardsTheWholeConversion) {
    struct Case {
        bool give_up, refuse;
        std::string output, errors;
    };
    const Case cases[] = {
        {false, false, "a new b\nold\n", ""},
        {true, false, "a old b\nold\n",
         "t.c:1: warning: source too confusing\nprog: thing `f' not converted\n"},
        {false, true, "a old b\nold\n", "prog: thing `f' not converted\n"},
    };
    for (const Case& c : cases) {
        LoadedText loaded("a old b\nold\n");
        testing::internal::CaptureStderr();
        bool done = run_conversion(loaded.file, "thing `%s' not converted\n", "f", [&] {
            return replace_old(loaded.file, loaded.find("old"), c.give_up, c.refuse);
        });
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(done, !c.give_up && !c.refuse);
        EXPECT_EQ(loaded.output(), c.output);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(loaded.file.running, nullptr);
    }
}

TEST(Replacements, AnEditOverAnEarlierOneGivesUp) {
    LoadedText loaded("a old b\n");
    EditedFile& file = loaded.file;
    const char* old = loaded.find("old");
    run_conversion(file, "first `%s' not converted\n", "f", [&] {
        file.replace(old, old + 3, "new");
        return true;
    });
    EXPECT_EQ(file.last_edited(), old + 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_conversion(file, "second `%s' not converted\n", "g", [&] {
        file.replace(old + 1, old + 2, "X");
        return true;
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "t.c:1: warning: source too confusing\nprog: second `g' not converted\n");
    EXPECT_EQ(loaded.output(), "a new b\n");
}

}  // namespace
