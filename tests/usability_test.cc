// The programs as a new user meets them: installed into a prefix and run from
// anywhere, files named in other directories, quiet runs, compilers that
// cannot write listings, and compiler options with quotes.
#include <gtest/gtest.h>

#include <string>

#include "tests/sandbox.h"

namespace {

// A program calling a library function it does not declare; -g declares it.
const char calls_strlen[] =
    "#include <stdio.h>\n"
    "int\n"
    "length(s)\n"
    "    char *s;\n"
    "{\n"
    "    return strlen(s);\n"
    "}\n";

const char strlen_declaration[] = "extern size_t strlen (const char *);\n";

// Runs a command with a PATH that holds neither the build tree nor the test
// tools, and without CDRV_EXEC_PREFIX.
std::string bare(const std::string& command) {
    return "env -u CDRV_EXEC_PREFIX PATH=/usr/bin:/bin " + command;
}

TEST(Install, TheInstalledProgramsFindTheirDriverAndLibraryListing) {
    Sandbox sandbox;
    RunResult installed =
        sandbox.run("'" CMAKE_COMMAND "' --install '" BINARY_DIR "' --prefix prefix >/dev/null");
    ASSERT_EQ(installed.status, 0) << installed.errors;
    for (const char* file : {"bin/ansify", "bin/knrify", "bin/cdrv", "share/man/man1/cdrv.1",
                             "share/man/man1/ansify.1", "share/man/man1/knrify.1",
                             "lib/cdrv-lib/dpmix/3.02/SYSCALLS.cX"})
        EXPECT_TRUE(sandbox.exists(std::string("prefix/") + file)) << file;

    sandbox.write("work/a.c", calls_strlen);
    RunResult result = sandbox.run(bare("sh -c 'cd work && ../prefix/bin/ansify -q -N -g a.c'"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "ansify: converting file `a.c'\n");
    std::string converted = sandbox.read("work/a.c");
    EXPECT_NE(converted.find(strlen_declaration), std::string::npos) << converted;
    EXPECT_NE(converted.find("length(char *s)\n{"), std::string::npos) << converted;
    RunResult compiled =
        sandbox.run("cc -c -Werror=implicit-function-declaration -o work/a.o work/a.c");
    EXPECT_EQ(compiled.status, 0) << compiled.errors;

    // The preview and the summary, as the quick start shows them.
    sandbox.write("work/d.c", calls_strlen);
    result = sandbox.run(bare("sh -c 'cd work && ../prefix/bin/ansify --diff -g d.c'"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output.rfind("--- a/d.c\n+++ b/d.c\n@@ ", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("+" + std::string(strlen_declaration)), std::string::npos);
    EXPECT_NE(result.errors.find("ansify: 1 file would be converted: 1 definition, "
                                 "0 declarations, 1 inserted; 0 refused\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(sandbox.read("work/d.c"), calls_strlen);

    // Started through a symbolic link from a directory of its own, as a
    // package manager may place it.
    sandbox.write("work/b.c", calls_strlen);
    sandbox.run("mkdir links && ln -s ../prefix/bin/ansify links/ansify");
    result = sandbox.run(bare("sh -c 'cd work && ../links/ansify -q -N -g b.c'"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(sandbox.read("work/b.c").find(strlen_declaration), std::string::npos);

    // -p and CDRV_EXEC_PREFIX still choose.
    sandbox.write("work/c.c", calls_strlen);
    result = sandbox.run(bare("sh -c 'cd work && ../prefix/bin/ansify -q -p cdrv c.c'"));
    EXPECT_EQ(result.status, 33);
    EXPECT_NE(result.errors.find("cannot exec `cdrv'"), std::string::npos) << result.errors;
    result = sandbox.run(bare("CDRV_EXEC_PREFIX=/nowhere/ prefix/bin/ansify"));
    EXPECT_EQ(result.errors, "ansify: warning: missing SYSCALLS file "
                             "`/nowhere/dpmix/3.02/SYSCALLS.cX'\n");
}

TEST(Operands, AreConvertedWhereverTheyLie) {
    Sandbox sandbox;
    sandbox.write("src/a.h", "int twice();\n");
    sandbox.write("src/a.c",
                  "#include \"a.h\"\n"
                  "#include \"../other/b.h\"\n"
                  "int\n"
                  "twice(n)\n"
                  "    int n;\n"
                  "{\n"
                  "    return thrice(n) - n;\n"
                  "}\n");
    sandbox.write("other/b.h", "int thrice();\nint thrice(n) int n; { return 3 * n; }\n");
    RunResult result = sandbox.run("ansify -N src/a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("src/a.h"), "int twice(int n);\n");
    EXPECT_EQ(sandbox.read("src/a.c"),
              "#include \"a.h\"\n"
              "#include \"../other/b.h\"\n"
              "int\n"
              "twice(int n)\n"
              "{\n"
              "    return thrice(n) - n;\n"
              "}\n");
    // A header elsewhere is still left alone unless its directory is named.
    EXPECT_EQ(sandbox.read("other/b.h"), "int thrice();\nint thrice(n) int n; { return 3 * n; }\n");
    EXPECT_FALSE(sandbox.exists("src/a.cX"));

    // The same for knrify, from another directory.
    result = sandbox.run("mkdir elsewhere && cd elsewhere && knrify -q ../src/a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    expect_errors(result.errors,
                  "knrify: converting file `../src/a.h'\n"
                  "knrify: converting file `../src/a.c'\n",
                  true);
    EXPECT_EQ(sandbox.read("src/a.h"), "int twice();\n");
}

TEST(Quiet, AQuietRunThatSucceedsSaysOnlyWhatItConverts) {
    Sandbox sandbox;
    sandbox.write("a.c", "int f(a) { return undeclared(a); }\n");
    RunResult result = sandbox.run("ansify -q a.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "ansify: converting file `a.c'\n");
    EXPECT_EQ(sandbox.read("a.c"), "int f(int a) { return undeclared(a); }\n");
}

TEST(Quiet, AFailedCompileShowsTheCompilersMessagesAndLeavesNoListing) {
    Sandbox sandbox;
    sandbox.write("a.c", "#include \"missing.h\"\nint f(a) { return a; }\n");
    RunResult result = sandbox.run("ansify -q a.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_NE(result.errors.find("missing.h: No such file or directory"), std::string::npos)
        << result.errors;
    EXPECT_FALSE(sandbox.exists("a.cX"));
    // The listing a failed compile wrote is removed by the driver itself.
    result = sandbox.run("echo stale >b.cX && cdrv -aux-info b.cX -S -o /dev/null a.c");
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(sandbox.exists("b.cX"));
}

TEST(Cdrv, ASourceThatCannotBeReadWhileMendingLeavesNoListing) {
    Sandbox sandbox;
    // The line directive makes the compiler name a directory as the file of
    // the definition, which the repair must read.
    sandbox.write("dir/keep", "");
    sandbox.write("a.c", "#line 1 \"dir\"\nint f(a) int a; { return a; }\n");
    RunResult result = sandbox.run("cdrv -aux-info a.cX -S -o /dev/null a.c");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "cdrv: can't read source file `dir': Is a directory\n");
    EXPECT_FALSE(sandbox.exists("a.cX"));
}

TEST(Cdrv, ACompilerThatCannotWriteListingsIsNamed) {
    struct Case {
        const char* compiler;
        const char* needs;  // a program the case needs, or null
    } cases[] = {
        {"clang", "clang"},  // takes the listing's name for a source and fails
        {"true", nullptr},   // succeeds without writing anything
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        if (c.needs && sandbox.run(std::string("command -v ") + c.needs).status != 0) continue;
        sandbox.write("a.c", "int f(a) int a; { return a; }\n");
        RunResult result = sandbox.run(std::string("CDRV_CC=") + c.compiler + " ansify -q a.c");
        EXPECT_EQ(result.status, 33) << c.compiler;
        EXPECT_EQ(result.errors,
                  std::string("cdrv: the compiler `") + c.compiler +
                      "' cannot write aux-info listings (it has no -aux-info option); set "
                      "CDRV_CC to a compiler that has, such as gcc\n"
                      "ansify: " + built_program_dir() + "/cdrv exited with status 1\n")
            << c.compiler;
        EXPECT_EQ(sandbox.read("a.c"), "int f(a) int a; { return a; }\n");
        EXPECT_FALSE(sandbox.exists("a.cX"));
    }
}

TEST(CompilerOptions, AreSplitWithTheShellsQuotingRules) {
    Sandbox sandbox;
    const char source[] = "int f(a) int a; { return a + TWO; }\nchar *m = MSG;\n";
    sandbox.write("a.c", source);
    RunResult result =
        sandbox.run("ansify -q -N -c '-DTWO=\"1 + 1\" -DMSG=\\\"a\\ \\ b\\\" -DX=`false`' a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("a.c"), "int f(int a) { return a + TWO; }\nchar *m = MSG;\n");
    // Nothing is run or expanded: the text is only split.
    sandbox.run("ansify -q -N -c '-DTWO=$(touch run) -DMSG=0' a.c");
    EXPECT_FALSE(sandbox.exists("run"));
}

}  // namespace
