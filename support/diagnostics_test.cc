/*
 * Tests the diagnostic channel by capturing standard error. It checks error_text's texts, the
 * prefix each function puts after a message's leading line feeds, which messages set_quiet and
 * set_quiet_option drop, how groups and nested holds pass messages on, and that fatal puts out
 * held messages before ending with status 33. The tests share the channel's global state, so each
 * names the program first and turns off the quiet flag it turned on.
 */
#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorText, KnownAndUndocumentedNumbers) {
    EXPECT_STREQ(error_text(ENOENT), "No such file or directory");
    // Neither 9999 nor -3 has a C library text, so strerrordesc_np gives null and the number is
    // formatted into the static buffer; each check compares before the next call overwrites it.
    EXPECT_STREQ(error_text(9999), "undocumented error #9999");
    EXPECT_STREQ(error_text(-3), "undocumented error #-3");
}

TEST(Diagnostics, PrefixFollowsTheLeadingLineFeedsAndQuietHides) {
    open_diagnostics("prog");
    // The error count is never reset, so it is taken here and compared as a difference, which lets
    // this test follow others that reported errors.
    int errors = error_count();
    testing::internal::CaptureStderr();
    // The two leading line feeds come before "prog: ", since put copies the run strspn finds ahead
    // of the prefix.
    note("\n\nnote %d\n", 1);
    info("info\n");
    warning("\nwarning\n");
    warning_at("a.c", 3, "at %s\n", "x");
    info_at("a.c", 4, "info at\n");
    error("error `%s'\n", "e");
    // From here put drops every message -q hides before formatting it; note and loud_warning_at
    // pass quiet_hides false and still reach standard error.
    set_quiet(true);
    info("hidden\n");
    warning("hidden\n");
    warning_at("a.c", 5, "hidden\n");
    info_at("a.c", 6, "hidden\n");
    note("shown\n");
    loud_warning_at("b.c", 7, "shown\n");
    set_quiet(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nprog: note 1\n"
              "prog: info\n"
              "\nprog: warning: warning\n"
              "a.c:3: warning: at x\n"
              "a.c:4: note: info at\n"
              "prog: error `e'\n"
              "prog: shown\n"
              "b.c:7: warning: shown\n");
    EXPECT_EQ(error_count(), errors + 1);
    // A single counted error is enough for status 33.
    EXPECT_EQ(exit_status(), 33);
    EXPECT_STREQ(program_name(), "prog");
}

// A group under -q: one that only succeeded says nothing; one that
// refused (by its own word, or with a line -q keeps) says all it held, in
// order; an enclosing hold gets the group's messages as they come out.
TEST(Diagnostics, HeldGroupsKeepARefusalWholeUnderQuiet) {
    open_diagnostics("prog");
    set_quiet_option(true);
    testing::internal::CaptureStderr();
    // The group neither refused nor holds an unhidden line, so put_held gets kept false and
    // deliver drops the warning under -q.
    as_message_group([] {
        warning_at("a.c", 1, "succeeded\n");
        return false;
    });
    as_message_group([] {
        warning_at("a.c", 2, "the reason\n");
        return true;
    });
    // The note is one -q does not hide, so holds_unhidden makes the group keep its warning as
    // well, ahead of the note.
    as_message_group([] {
        warning_at("a.c", 3, "another reason\n");
        note("f not converted\n");
        return false;
    });
    // Inside this outer hold, the group's end delivers its info here rather than to standard
    // error, still marked as hidden by -q.
    start_holding();
    as_message_group([] {
        info("hidden until the hold is put out, and then by -q\n");
        return false;
    });
    note("held\n");
    HeldMessages held = end_holding();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "a.c:2: warning: the reason\n"
              "a.c:3: warning: another reason\n"
              "prog: f not converted\n");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_TRUE(held[0].quiet_hides);
    EXPECT_FALSE(held[1].quiet_hides);
    testing::internal::CaptureStderr();
    // Without kept, -q drops held[0] and only "prog: held" is written; with kept, both are written
    // in order.
    put_held(held);
    put_held(held, true);
    // Silenced work says nothing, even in a group that refused.
    as_message_group([] {
        // set_quiet makes deliver drop the warning before it reaches the group's hold, so refusing
        // leaves nothing to keep.
        set_quiet(true);
        warning_at("a.c", 4, "of a probe\n");
        set_quiet(false);
        return true;
    });
    set_quiet_option(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: held\n"
              "prog: hidden until the hold is put out, and then by -q\n"
              "prog: held\n");
}

TEST(DiagnosticsDeathTest, FatalPutsOutWhatIsHeldFirst) {
    // The warning is only held; fatal puts out every hold before its own message, so the held line
    // comes first.
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            start_holding();
            warning("held back\n");
            fatal("the end\n");
        },
        testing::ExitedWithCode(33), "prog: warning: held back\nprog: the end\n$");
}

TEST(DiagnosticsDeathTest, FatalEndsWithStatus33) {
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            fatal("\nfatal error: %s\n", "x");
        },
        testing::ExitedWithCode(33), "\nprog: fatal error: x\n$");
    // fatal_at writes the place form with the "error: " tag and names the file as given.
    EXPECT_EXIT(fatal_at("/a/h.h", 3, "two %s\n", "forms"), testing::ExitedWithCode(33),
                "/a/h.h:3: error: two forms\n$");
}

}  // namespace
