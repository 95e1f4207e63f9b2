/*
 * Checks how compiler_arguments rewrites argument lists and how shape_of finds the listing name,
 * using tables of inputs and expected results, and checks that the compiler comes from CDRV_CC.
 */
#include "cdrv/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Words = std::vector<std::string>;

// In the first case the first -S becomes -fsyntax-only, both words of -o /dev/null are dropped,
// and -fno-builtin goes in front because an aux-info name was found.
TEST(Driver, SyntaxOnlyReplacesCodeThrownAway) {
    const struct {
        Words arguments;
        Words expected;
    } cases[] = {
        {{"-aux-info", "a.cX", "-S", "-o", "/dev/null", "a.c"},
         {"-fno-builtin", "-aux-info", "a.cX", "-fsyntax-only", "a.c"}},
        // A listing asked for with output kept: built-ins are listed all the same.
        {{"-aux-info=a.cX", "-S", "a.c"}, {"-fno-builtin", "-aux-info=a.cX", "-S", "a.c"}},
        {{"-DX", "-o/dev/null", "a.c", "-S"}, {"-DX", "a.c", "-fsyntax-only"}},
        // Output that is kept, or another kind of output: unchanged.
        {{"-S", "-o", "a.s", "a.c"}, {"-S", "-o", "a.s", "a.c"}},
        // Two outputs, which the compiler refuses: left for it to refuse.
        {{"-S", "-o", "a.s", "-o", "/dev/null", "a.c"},
         {"-S", "-o", "a.s", "-o", "/dev/null", "a.c"}},
        {{"-S", "a.c"}, {"-S", "a.c"}},
        {{"-o", "/dev/null", "a.c"}, {"-o", "/dev/null", "a.c"}},
        {{"-c", "-S", "-o", "/dev/null", "a.c"}, {"-c", "-S", "-o", "/dev/null", "a.c"}},
        {{"-E", "-S", "-o", "/dev/null", "a.c"}, {"-E", "-S", "-o", "/dev/null", "a.c"}},
        // Option arguments are not options.
        {{"-D", "-S", "-o", "/dev/null", "a.c"}, {"-D", "-S", "-o", "/dev/null", "a.c"}},
        {{"-S", "-aux-info", "-o", "/dev/null", "a.c"},
         {"-fno-builtin", "-S", "-aux-info", "-o", "/dev/null", "a.c"}},
        {{"-S", "-o"}, {"-S", "-o"}},
        {{}, {}},
    };
    // When -aux-info comes just before -o, shape_of takes "-o" as the listing name and skips it,
    // so no output is counted and only -fno-builtin is added. In {"-S", "-o"} the -o has no word
    // after it, so no output is counted there either.
    for (const auto& c : cases) EXPECT_EQ(compiler_arguments(c.arguments), c.expected);
}

// The last -aux-info wins. No name is found when -aux-info is the argument of -D or has no word
// after it.
TEST(Driver, AuxInfoName) {
    const struct {
        Words arguments;
        const char* expected;
    } cases[] = {
        {{"-aux-info", "a.cX", "-S", "a.c"}, "a.cX"},
        {{"-aux-info=b.cX", "a.c"}, "b.cX"},
        {{"-aux-info", "a.cX", "-aux-info=b.cX"}, "b.cX"},
        {{"-D", "-aux-info", "a.c"}, ""},
        {{"-aux-info"}, ""},
        {{"a.c"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shape_of(c.arguments).aux_info, c.expected);
}

TEST(Driver, CompilerFromEnvironment) {
    // The value is copied into kept before setenv runs, because setenv may invalidate the pointer
    // getenv returned; it is restored at the end so that other tests see the same environment.
    const char* saved = getenv("CDRV_CC");
    std::string kept = saved ? saved : "";
    setenv("CDRV_CC", "gcc-12", 1);
    EXPECT_STREQ(real_compiler_name(), "gcc-12");
    setenv("CDRV_CC", "", 1);
    // An empty value falls back to "cc", just as an unset one does.
    EXPECT_STREQ(real_compiler_name(), "cc");
    unsetenv("CDRV_CC");
    EXPECT_STREQ(real_compiler_name(), "cc");
    if (saved) setenv("CDRV_CC", kept.c_str(), 1);
}

}  // namespace
