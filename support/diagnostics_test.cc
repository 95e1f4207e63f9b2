#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorText, KnownAndUndocumentedNumbers) {
    EXPECT_STREQ(error_text(ENOENT), "No such file or directory");
    EXPECT_STREQ(error_text(9999), "undocumented error #9999");
    EXPECT_STREQ(error_text(-3), "undocumented error #-3");
}

TEST(Diagnostics, PrefixFollowsTheLeadingLineFeedsAndQuietHides) {
    open_diagnostics("prog");
    int errors = error_count();
    testing::internal::CaptureStderr();
    note("\n\nnote %d\n", 1);
    info("info\n");
    warning("\nwarning\n");
    warning_at("a.c", 3, "at %s\n", "x");
    info_at("a.c", 4, "info at\n");
    error("error `%s'\n", "e");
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
    EXPECT_EQ(exit_status(), 33);
    EXPECT_STREQ(program_name(), "prog");
}

TEST(DiagnosticsDeathTest, FatalEndsWithStatus33) {
    EXPECT_EXIT(
        {
            open_diagnostics("prog");
            fatal("\nfatal error: %s\n", "x");
        },
        testing::ExitedWithCode(33), "\nprog: fatal error: x\n$");
    EXPECT_EXIT(fatal_at("/a/h.h", 3, "two %s\n", "forms"), testing::ExitedWithCode(33),
                "/a/h.h:3: error: two forms\n$");
}

}  // namespace
