/*
 * Runs small shell commands to check three things: standard error is kept while standard output is
 * dropped, an unrunnable program is reported as not started, and a signal leaves no exit code.
 */
#include "support/captured_run.h"

#include <gtest/gtest.h>

TEST(RunCapturingErrors, KeepsStandardErrorAndTheExitCode) {
    CapturedRun run = run_capturing_errors({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 3);
    // "out" went to /dev/null, so only the standard error line is kept.
    EXPECT_EQ(run.errors, "err\n");
}

TEST(RunCapturingErrors, SaysWhenTheProgramCannotRun) {
    CapturedRun run = run_capturing_errors({"/nonexistent/program"});
    EXPECT_FALSE(run.started);
}

TEST(RunCapturingErrors, SignalIsNoExitCode) {
    CapturedRun run = run_capturing_errors({"sh", "-c", "kill -s KILL $$"});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, -1);
}
