#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorText, KnownAndUndocumentedNumbers) {
    EXPECT_STREQ(error_text(ENOENT), "No such file or directory");
    EXPECT_STREQ(error_text(9999), "undocumented error #9999");
    EXPECT_STREQ(error_text(-3), "undocumented error #-3");
}

}  // namespace
