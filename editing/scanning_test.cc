/*
 * Tests the scanning primitives on small texts loaded through LoadedText, which makes them the
 * clean copy that positions refer to. guarded runs a scan under recovery_point and captures
 * standard error, so each give-up test checks the warning (naming t.c and a line) and that the
 * scan did not complete.
 */
#include "editing/scanning.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/edit_test_support.h"

namespace {

const char sample[] =
    "int f(a, b)\n"        // line 1
    "  int a; /* (x */\n"  // line 2
    "{\n"                  // line 3
    "  g(h(a), (b));\n"    // line 4
    "}\n";

// Runs scan under a recovery point; returns what it printed and whether it
// completed.
template <typename Scan>
std::pair<std::string, bool> guarded(Scan scan) {
    testing::internal::CaptureStderr();
    bool completed = recovery_point(scan);
    return {testing::internal::GetCapturedStderr(), completed};
}

TEST(Scanning, LineNumbers) {
    LoadedText loaded(sample);
    EXPECT_EQ(line_number_at(clean_begin), 1);
    EXPECT_EQ(line_number_at(clean_begin - 1), 1);
    const char* first_newline = loaded.find("\n");
    EXPECT_EQ(line_number_at(first_newline - 1), 1);
    EXPECT_EQ(line_number_at(first_newline), 2);
    EXPECT_EQ(line_number_at(loaded.find("}")), 5);
    // Counting back from a later answer agrees with counting afresh.
    EXPECT_EQ(line_number_at(loaded.find("g(")), 4);
    EXPECT_EQ(line_number_at(loaded.find("int a")), 2);
    EXPECT_EQ(line_number_at(clean_end - 1), 6);
}

TEST(Scanning, AdvanceToLineMovesForwardOnly) {
    LoadedText loaded(sample);
    EXPECT_EQ(advance_to_line(1), clean_begin);
    EXPECT_EQ(advance_to_line(3), loaded.find("{"));
    EXPECT_EQ(cursor_line, 3);
    EXPECT_EQ(advance_to_line(3), loaded.find("{"));
    EXPECT_EQ(advance_to_line(5), loaded.find("}"));
    EXPECT_DEATH(advance_to_line(4), "");
}

TEST(Scanning, GiveUpsNameTheirLine) {
    opt_quiet = 0;
    LoadedText loaded(sample);
    // Line 6 would start at clean_end: it is not in the text.
    auto [errors, completed] = guarded([] { advance_to_line(6); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c: 6: warning: source too confusing\n");

    LoadedText unterminated("int f(a)\nint a;");
    std::tie(errors, completed) = guarded([] { advance_to_line(3); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c: 2: warning: source too confusing\n");

    std::tie(errors, completed) = guarded([&] { give_up_confused(unterminated.find("a;")); });
    EXPECT_EQ(errors, "t.c: 2: warning: source too confusing\n");

    // Quiet mode only silences the warning: the scan still gives up. The flag is reset so that
    // later checks see warnings.
    opt_quiet = 1;
    std::tie(errors, completed) = guarded([] { expect_sane(false); });
    opt_quiet = 0;
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "");

    std::tie(errors, completed) = guarded([] { expect_sane(true); });
    EXPECT_TRUE(completed);
    EXPECT_EQ(errors, "");
}

TEST(Scanning, GiveUpWithoutRecoveryPointAborts) {
    LoadedText loaded(sample);
    // There is no conversion to abandon: the caller broke the protocol.
    EXPECT_DEATH(give_up_confused(nullptr), "");
}

TEST(Scanning, SkipBlanksAfter) {
    LoadedText loaded(sample);
    // From the end of line 2 over the blanked comment and the newline.
    EXPECT_EQ(skip_blanks_after(loaded.find("a;") + 1), loaded.find("{"));
    EXPECT_EQ(skip_blanks_after(loaded.find("f(")), loaded.find("(a,"));

    // The blanks run up to clean_end, so expect_sane fails with no position and the warning names
    // the cursor's line, 1.
    LoadedText trailing("x  \n\t ");
    const char* blank_end = nullptr;
    auto [errors, completed] = guarded([&] { blank_end = skip_blanks_after(clean_begin); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c: 1: warning: source too confusing\n");
}

TEST(Scanning, MatchOpenParen) {
    LoadedText loaded(sample);
    const char* call_close = loaded.find("));") + 1;
    EXPECT_EQ(match_open_paren(call_close), loaded.find("(h("));
    // The '(' inside the comment is blank.
    EXPECT_EQ(match_open_paren(loaded.find(")\n")), loaded.find("(a, b"));

    // The match is found at clean_begin, but the checked step back before it fails and counts as
    // confusion.
    LoadedText at_start("(a) b");
    auto [errors, completed] = guarded([&] { match_open_paren(at_start.find(")")); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c: 1: warning: source too confusing\n");

    // With no '(' anywhere, the walk back reaches clean_begin. The give-up has no position, so it
    // names the cursor's line, which advance_to_line moves to 2.
    LoadedText unmatched("x\ny)\n");
    advance_to_line(2);
    std::tie(errors, completed) = guarded([&] { match_open_paren(unmatched.find(")")); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c: 2: warning: source too confusing\n");
}

}  // namespace
