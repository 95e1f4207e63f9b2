/*
 * Unit tests of EditedFile's scanning helpers, run on texts loaded by LoadedText, mostly the
 * five-line sample. Each give-up runs inside guarded, which sets a recovery point and captures
 * standard error. A test can therefore check both that the scan stopped and which line its warning
 * named. The abort paths are checked with death tests.
 */
#include "editing/edited_file.h"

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
std::pair<std::string, bool> guarded(EditedFile& file, Scan scan) {
    // Warnings go to standard error, so the capture holds the warning text, or nothing under
    // quiet.
    testing::internal::CaptureStderr();
    bool completed = recovery_point(file, scan);
    return {testing::internal::GetCapturedStderr(), completed};
}

TEST(EditedFile, LineNumbers) {
    LoadedText loaded(sample);
    EditedFile& f = loaded.file;
    EXPECT_EQ(f.line_number_at(f.clean_begin), 1);
    EXPECT_EQ(f.line_number_at(f.clean_begin - 1), 1);
    const char* first_newline = loaded.find("\n");
    EXPECT_EQ(f.line_number_at(first_newline - 1), 1);
    EXPECT_EQ(f.line_number_at(first_newline), 2);
    EXPECT_EQ(f.line_number_at(loaded.find("}")), 5);
    // Counting back from a later answer agrees with counting afresh.
    EXPECT_EQ(f.line_number_at(loaded.find("g(")), 4);
    EXPECT_EQ(f.line_number_at(loaded.find("int a")), 2);
    // clean_end - 1 is the final newline; five newlines through it give 6.
    EXPECT_EQ(f.line_number_at(f.clean_end - 1), 6);
}

TEST(EditedFile, AdvanceToLineMovesForwardOnly) {
    LoadedText loaded(sample);
    EditedFile& f = loaded.file;
    EXPECT_EQ(f.advance_to_line(1), f.clean_begin);
    EXPECT_EQ(f.advance_to_line(3), loaded.find("{"));
    EXPECT_EQ(f.cursor_line, 3);
    // Asking again for the cursor's own line returns the same position without moving.
    EXPECT_EQ(f.advance_to_line(3), loaded.find("{"));
    EXPECT_EQ(f.advance_to_line(5), loaded.find("}"));
    EXPECT_DEATH(f.advance_to_line(4), "");
}

TEST(EditedFile, GiveUpsNameTheirLine) {
    LoadedText loaded(sample);
    EditedFile& f = loaded.file;
    // Line 6 would start at clean_end: it is not in the text.
    auto [errors, completed] = guarded(f, [&] { f.advance_to_line(6); });
    EXPECT_FALSE(completed);
    // No position is passed, so the warning names the cursor's line, which the loop moved to 6
    // before the final check failed.
    EXPECT_EQ(errors, "t.c:6: warning: source too confusing\n");

    LoadedText unterminated("int f(a)\nint a;");
    EditedFile& u = unterminated.file;
    std::tie(errors, completed) = guarded(u, [&] { u.advance_to_line(3); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c:2: warning: source too confusing\n");

    std::tie(errors, completed) = guarded(u, [&] { u.give_up_confused(unterminated.find("a;")); });
    EXPECT_EQ(errors, "t.c:2: warning: source too confusing\n");

    // Quiet silences the warning, but the scan still gives up.
    set_quiet(true);
    std::tie(errors, completed) = guarded(u, [&] { u.expect_sane(false); });
    set_quiet(false);
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "");

    std::tie(errors, completed) = guarded(u, [&] { u.expect_sane(true); });
    EXPECT_TRUE(completed);
    EXPECT_EQ(errors, "");
}

TEST(EditedFile, GiveUpWithoutRecoveryPointAborts) {
    LoadedText loaded(sample);
    // There is no conversion to abandon: the caller broke the protocol.
    EXPECT_DEATH(loaded.file.give_up_confused(nullptr), "");
}

TEST(EditedFile, SkipBlanksAfter) {
    LoadedText loaded(sample);
    EditedFile& f = loaded.file;
    // From the end of line 2 over the blanked comment and the newline.
    EXPECT_EQ(f.skip_blanks_after(loaded.find("a;") + 1), loaded.find("{"));
    // The character right after 'f' is already '(', so nothing is skipped.
    EXPECT_EQ(f.skip_blanks_after(loaded.find("f(")), loaded.find("(a,"));

    LoadedText trailing("x  \n\t ");
    EditedFile& t = trailing.file;
    const char* blank_end = nullptr;
    auto [errors, completed] = guarded(t, [&] { blank_end = t.skip_blanks_after(t.clean_begin); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c:1: warning: source too confusing\n");
}

TEST(EditedFile, MatchOpenParen) {
    LoadedText loaded(sample);
    EditedFile& f = loaded.file;
    // find lands on the ')' that closes (b); one further is the ')' that closes the call of g.
    const char* call_close = loaded.find("));") + 1;
    EXPECT_EQ(f.match_open_paren(call_close), loaded.find("(h("));
    // The '(' inside the comment is blank.
    EXPECT_EQ(f.match_open_paren(loaded.find(")\n")), loaded.find("(a, b"));

    LoadedText at_start("(a) b");
    EditedFile& a = at_start.file;
    // A '(' at clean_begin lies outside the search limit, so this gives up.
    auto [errors, completed] = guarded(a, [&] { a.match_open_paren(at_start.find(")")); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c:1: warning: source too confusing\n");

    LoadedText unmatched("x\ny)\n");
    EditedFile& m = unmatched.file;
    m.advance_to_line(2);
    std::tie(errors, completed) = guarded(m, [&] { m.match_open_paren(unmatched.find(")")); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(errors, "t.c:2: warning: source too confusing\n");
}

}  // namespace
