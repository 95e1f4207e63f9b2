#include "listing/compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/settings.h"

namespace {

std::vector<std::string> built_argv(const char* options) {
    build_compile_argv(options);
    std::vector<std::string> words;
    int i = 0;
    for (; i < source_name_slot; i++)
        words.push_back(i == aux_name_slot ? "<aux>" : compile_argv[i]);
    words.push_back("<source>");
    EXPECT_EQ(compile_argv[i + 1], nullptr);
    return words;
}

TEST(BuildCompileArgv, KeepsOnlyTheWordsThatDoNotChangeTheOutput) {
    compiler_name = "cc2";
    const std::vector<std::string> tail = {"-aux-info", "<aux>", "-S", "-o", "/dev/null",
                                           "<source>"};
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
        EXPECT_EQ(aux_name_slot, static_cast<int>(c.kept.size()) + 2);
        EXPECT_EQ(source_name_slot, aux_name_slot + 4);
    }
    compiler_name = "cdrv";
}

}  // namespace
