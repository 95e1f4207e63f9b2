/*
 * Checks build_compile_command and compile_arguments: which words of an option string survive, how
 * the string is split without shell expansion, and that an unclosed quotation ends the process
 * with exit code 33. built_argv puts placeholders in place of the listing name (the source name
 * with "X" appended) and the source name, so the expected words can be written without them.
 */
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
        // "s.cX" is "s.c" with aux_suffix appended: the listing the driver is told to write.
        if (word == "s.cX") word = "<aux>";
        if (word == "s.c") word = "<source>";
    }
    return words;
}

// Words that change what the compile writes (-O2, -g, -c, -o with its argument) are dropped. -I,
// -D and warnings stay.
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
        {"-DMSG='a b'", {"-DMSG=a b"}},
        {"-combine -S -g3 -Os - x", {"-", "x"}},
        {"  -DA\t-DB  ", {"-DA", "-DB"}},
    };
    for (const Case& c : cases) {
        // Expected: the driver, the kept words, then the fixed six-word tail that asks for the
        // listing and sends the assembly to /dev/null.
        std::vector<std::string> expected = {"cc2"};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(built_argv(c.options), expected) << c.options;
        // The listing and source names stand where the driver expects them.
        std::vector<std::string> words = built_argv(c.options);
        // One driver word plus six tail words. With two kept words there are 9 words: <aux> at
        // index 4, <source> at index 8.
        ASSERT_EQ(words.size(), c.kept.size() + 7) << c.options;  // the source name ends them
        EXPECT_EQ(words[c.kept.size() + 2], "<aux>");
        EXPECT_EQ(words[c.kept.size() + 6], "<source>");
    }
}

// Inside double quotes a backslash escapes only ", \, $, ` and a line feed; "\q" keeps its
// backslash. $HOME, backquotes and $(...) are never expanded. A backslash before a line feed joins
// the lines, and a lone trailing backslash stays as it is.
TEST(BuildCompileCommand, SplitsWordsAsTheShellDoesWithoutExpanding) {
    struct Case {
        const char* options;
        std::vector<std::string> words;
    } cases[] = {
        {"-DMSG=\"a b\"", {"-DMSG=a b"}},
        {"'-DMSG=\"a b\"' -DX", {"-DMSG=\"a b\"", "-DX"}},
        {"-DA=a\\ b \\'-DB\\'", {"-DA=a b", "'-DB'"}},
        {"\"x\\\"y\\\\z\\$w\\q\"", {"x\"y\\z$w\\q"}},
        {"'\\n$HOME' \"$HOME `id`\" $(id)", {"\\n$HOME", "$HOME `id`", "$(id)"}},
        {"a''b \"\" ''", {"ab", "", ""}},
        {"-DA\\\n-DB \"x\\\ny\"", {"-DA-DB", "xy"}},
        {"-I'dir with space'/inc", {"-Idir with space/inc"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const Case& c : cases) {
        // Only the split words are compared: build_compile_command adds no tail.
        std::vector<std::string> words = build_compile_command("cc2", c.options).words;
        std::vector<std::string> expected = {"cc2"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(words, expected) << c.options;
    }
}

TEST(BuildCompileCommandDeathTest, AnUnclosedQuotationEndsTheRun) {
    // Each string leaves a quotation open. The child must exit with 33 and print the message on
    // stderr.
    for (const char* options : {"-DA='x", "-DA=\"x", "\"a\\\""})
        EXPECT_EXIT(build_compile_command("cc2", options), testing::ExitedWithCode(33),
                    "unterminated quotation in the compiler options")
            << options;
}

}  // namespace
