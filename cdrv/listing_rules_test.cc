#include "cdrv/listing_rules.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(ListingRules, ArgumentsAcceptOldCode) {
    const Words permissive = {"-Wno-error=implicit-int"};
    const struct {
        Words arguments;
        Words expected;
    } cases[] = {
        // No standard: the newest in which "()" leaves the parameters unsaid.
        {{"-aux-info", "a.cX", "a.c"},
         {"-aux-info", "a.cX", "a.c", "-std=gnu17", "-Wno-error=implicit-int"}},
        // A standard before C23 is the author's and stays.
        {{"-std=c99", "a.c"}, {"-std=c99", "a.c", "-Wno-error=implicit-int"}},
        {{"-ansi", "a.c"}, {"-ansi", "a.c", "-Wno-error=implicit-int"}},
        {{"--std=iso9899:1990", "a.c"}, {"--std=iso9899:1990", "a.c", "-Wno-error=implicit-int"}},
        // C23 and later give way, whatever comes before them; the last one counts.
        {{"-std=c99", "-std=gnu2x", "a.c"}, {"a.c", "-std=gnu17", "-Wno-error=implicit-int"}},
        {{"-std=c23", "a.c"}, {"a.c", "-std=gnu17", "-Wno-error=implicit-int"}},
        {{"-std=iso9899:2024", "a.c"}, {"a.c", "-std=gnu17", "-Wno-error=implicit-int"}},
        {{"-std=gnu2y", "-ansi", "a.c"}, {"-std=gnu2y", "-ansi", "a.c", "-Wno-error=implicit-int"}},
        // Errors the command asks for are warnings in a listing.
        {{"-std=c99", "-Wall", "-Werror", "-pedantic-errors", "-Werror=int-conversion", "a.c"},
         {"-std=c99", "-Wall", "-Wpedantic", "-Wint-conversion", "a.c",
          "-Wno-error=implicit-int"}},
        {{"-std=c11", "--pedantic-errors", "-Wno-error", "a.c"},
         {"-std=c11", "-Wpedantic", "-Wno-error", "a.c", "-Wno-error=implicit-int"}},
        // An option's argument is not an option.
        {{"-std=c99", "-D", "-Werror", "-o", "-pedantic-errors", "a.c"},
         {"-std=c99", "-D", "-Werror", "-o", "-pedantic-errors", "a.c",
          "-Wno-error=implicit-int"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listing_arguments(c.arguments, permissive), c.expected);
}

TEST(ListingRules, TakenOptionsFromTheProbe) {
    Words all = permissive_candidates();
    ASSERT_EQ(all.front(), "-fpermissive");
    // A compiler that knows them all takes them all.
    EXPECT_EQ(taken_permissive_options(""), all);
    // As gcc 12 answers, in a UTF-8 locale.
    std::string gcc12 =
        "cc1: error: \xE2\x80\x98-Wno-error=return-mismatch\xE2\x80\x99: no option "
        "\xE2\x80\x98-Wreturn-mismatch\xE2\x80\x99; did you mean "
        "\xE2\x80\x98-Wargument-mismatch\xE2\x80\x99?\n"
        "cc1: error: '-Wno-error=declaration-missing-parameter-type': no option "
        "'-Wdeclaration-missing-parameter-type'\n"
        "cc1: warning: command-line option '-fpermissive' is valid for C++/ObjC++ but not "
        "for C\n";
    EXPECT_EQ(taken_permissive_options(gcc12),
              (Words{"-Wno-error=implicit-function-declaration", "-Wno-error=implicit-int",
                     "-Wno-error=int-conversion", "-Wno-error=incompatible-pointer-types"}));
}

TEST(ListingRules, CacheKeepsOnlyItsOwnAnswer) {
    for (const Words& options : {Words{}, Words{"-fpermissive", "-Wno-error=implicit-int"}})
        EXPECT_EQ(read_permissive_cache(permissive_cache_text(options)), options);
    // The file as the run made it, one not ours, and one naming other options.
    for (const char* text : {"", "-fpermissive\n",
                             "cdrv: options that accept old code\n-Wno-error=implicit-int\n-o\n"})
        EXPECT_FALSE(read_permissive_cache(text)) << text;
}

}  // namespace
