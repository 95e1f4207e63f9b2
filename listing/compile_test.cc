#include "listing/compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The driver's arguments for options, with the listing and source names
// written as "<aux>" and "<source>".
std::vector<std::string> built_argv(const char* options) {
    std::vector<std::string> words =
        compile_arguments(build_compile_command("cc2", options), "s.c");
    for (std::string& word : words) {
        if (word == "s.cX") word = "<aux>";
        if (word == "s.c") word = "<source>";
    }
    return words;
}

TEST(BuildCompileCommand, KeepsOnlyTheWordsThatDoNotChangeTheOutput) {
    const std::vector<std::string> tail = {"-aux-info", "<aux>",     "-S",
                                           "-o",        "/dev/null", "<source>"};
    struct Case {
        const char* options;
        std::vector<std::string> kept;
    } cases[] = {
        {"", {}},
        {" \t\n\v\f\r ", {}},
        {"-O2 -I../inc -g -DDEBUG=1 -c", {"-I../inc", "-DDEBUG=1"}},
        {"-o out.o -Wall", {"-Wall"}},
        {"-oout.o -Wall", {}},
        {"-Wall -o", {"-Wall"}},
        {"-DMSG='a b'", {"-DMSG='a", "b'"}},
        {"-combine -S -g3 -Os - x", {"-", "x"}},
        {"  -DA\t-DB  ", {"-DA", "-DB"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = {"cc2"};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(built_argv(c.options), expected) << c.options;
        // The listing and source names stand where the driver expects them.
        std::vector<std::string> words = built_argv(c.options);
        ASSERT_EQ(words.size(), c.kept.size() + 7) << c.options;  // the source name ends them
        EXPECT_EQ(words[c.kept.size() + 2], "<aux>");
        EXPECT_EQ(words[c.kept.size() + 6], "<source>");
    }
}

}  // namespace
