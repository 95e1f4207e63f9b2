// Safety end to end: operands that are no regular file are refused before
// anything is compiled, and temporary files that a killed run left behind
// are removed by the next run that replaces the same file.
#include <gtest/gtest.h>

#include <string>

#include "tests/sandbox.h"

namespace {

TEST(Safety, OperandsThatAreNoRegularFileAreRefusedBeforeCompiling) {
    Sandbox sandbox;
    sandbox.write("b.c", "int f(int a) { return a; }\n");
    sandbox.write("dir.c/x", "");
    // The timeout only keeps a hanging run from stopping the whole suite.
    RunResult result = sandbox.run(
        "mkfifo fifo.c && ln -s /dev/zero zero.c && ln -s fifo.c link.c && "
        "timeout 60 knrify -p fakecdrv fifo.c dir.c zero.c link.c b.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "knrify: `fifo.c' is not a regular file; not converted\n"
              "knrify: `dir.c' is not a regular file; not converted\n"
              "knrify: `zero.c' is not a regular file; not converted\n"
              "knrify: `link.c' is not a regular file; not converted\n"
              "knrify: compiling `b.c'\n");
    EXPECT_EQ(sandbox.read("fakecdrv.log"), "-aux-info b.cX -S -o /dev/null b.c\n");
}

TEST(Safety, AMissingOperandIsLeftToTheCompile) {
    Sandbox sandbox;
    RunResult result = sandbox.run("knrify -p fakecdrv -q gone.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "knrify: can't get status of source file `gone.c': No such file or directory\n");
    EXPECT_EQ(sandbox.read("fakecdrv.log"), "-aux-info gone.cX -S -o /dev/null gone.c\n");
}

// Temporary files are named ".NAME.PID.tmp-XXXXXX". The run removes those of
// the file it replaces whose writer is gone, and no other.
TEST(Safety, LeftoversOfDeadWritersAreRemoved) {
    Sandbox sandbox;
    const std::string source = "int f(int a) { return a; }\n";
    sandbox.write("a.c", source);
    sandbox.write("b.c", "");
    const char* dead[] = {".a.c.999999999.tmp-AbC123", ".a.c.999999998.tmp-zzzzzz"};
    const char* kept[] = {".b.c.999999999.tmp-AbC123", ".a.c.999999999.tmp-short",
                          ".a.c.x999.tmp-AbC123", ".a.c.999999999.tmp-AbC123.sav"};
    for (const char* name : dead) sandbox.write(name, "half");
    for (const char* name : kept) sandbox.write(name, "other");
    // The shell that runs the program is a live writer.
    RunResult result = sandbox.run(
        "live=.a.c.$$.tmp-LiVe00 && echo live >$live && knrify -q a.c && cat $live");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "live\n");
    EXPECT_NE(sandbox.read("a.c"), source);
    EXPECT_EQ(sandbox.read("a.sav"), source);
    for (const char* name : dead) EXPECT_FALSE(sandbox.exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(sandbox.exists(name)) << name;
}

}  // namespace
