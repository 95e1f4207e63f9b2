// The programs as a new user meets them: installed into a prefix and run from
// anywhere, files named in other directories, quiet runs, compilers that
// cannot write listings, and compiler options with quotes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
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
    result = sandbox.run(bare("CDRV_EXEC_PREFIX=/nowhere/ prefix/bin/ansify -v"));
    EXPECT_EQ(result.errors, "ansify: 3.0.2\nansify: warning: missing SYSCALLS file "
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

TEST(Cdrv, ACompilerThatCannotWriteListingsIsNamedInItsOwnWords) {
    const std::string driver_failed = "ansify: " + built_program_dir() + "/cdrv exited with status 1\n";
    const std::string ignores =
        "' cannot write aux-info listings (it has no -aux-info option); set "
        "CDRV_CC to a compiler that has, such as gcc\n";
    const std::string fails =
        "' fails even on an empty source when asked for an aux-info listing; it says:\n";
    // A compiler whose own parts are missing, as a broken installation leaves it.
    const char broken[] =
        "#!/bin/sh\n"
        "echo \"cc: fatal error: cannot execute 'cc1': execvp: No such file or directory\" >&2\n"
        "echo 'compilation terminated.' >&2\n"
        "exit 1\n";
    struct Case {
        const char* compiler;
        const char* needs;  // a program the case needs, or null
        std::string errors;  // after "cdrv: the compiler `COMPILER"
    } cases[] = {
        // Takes the listing's name for a source and fails.
        {"clang", "clang", fails + "clang: error: no such file or directory: 'a.cX'\n"},
        {"true", nullptr, ignores},  // succeeds without writing anything
        {"./broken", nullptr,
         fails + "cc: fatal error: cannot execute 'cc1': execvp: No such file or directory\n"
                 "compilation terminated.\n"},
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        if (c.needs && sandbox.run(std::string("command -v ") + c.needs).status != 0) continue;
        sandbox.write("broken", broken);
        sandbox.run("chmod +x broken");
        sandbox.write("a.c", "int f(a) int a; { return a; }\n");
        RunResult result = sandbox.run(std::string("CDRV_CC=") + c.compiler + " ansify -q a.c");
        EXPECT_EQ(result.status, 33) << c.compiler;
        // The driver has the compiler write into a private directory of its own.
        std::string errors = std::regex_replace(result.errors,
                                                std::regex("\\.a\\.cX\\.[^/]*/"), "");
        EXPECT_EQ(errors, std::string("cdrv: the compiler `") + c.compiler + c.errors + driver_failed)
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

// --check, as a CI job runs it: each conversion that would be made, at its
// place, and status 1 while there is one; nothing is changed or left.
TEST(Check, NamesWhatIsLeftToConvertAndFailsUntilNothingIs) {
    Sandbox sandbox;
    const char source[] =
        "#include <stdio.h>\n"
        "int twice();\n"
        "int\n"
        "twice(n)\n"
        "    int n;\n"
        "{\n"
        "    return 2 * n;\n"
        "}\n"
        "int main() { puts(\"x\"); return twice(strlen(\"ab\")); }\n";
    sandbox.write("a.c", source);
    RunResult result = sandbox.run("ansify --check -q -g a.c");
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(result.errors,
              "ansify: would convert file `a.c'\n"
              "a.c:2: warning: declaration of function `twice' would be converted\n"
              "a.c:4: warning: definition of function `twice' would be converted\n"
              "a.c:9: warning: definition of function `main' would be converted\n"
              "a.c:9: warning: implicit declaration of function `strlen' would be converted\n");
    EXPECT_EQ(sandbox.read("a.c"), source);
    EXPECT_EQ(sandbox.run("ls").output, "a.c\n");

    // Without -g no declaration would be inserted: the call is not named.
    result = sandbox.run("ansify --check -q a.c");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors.find("strlen"), std::string::npos) << result.errors;

    result = sandbox.run("ansify -q -N -g a.c");
    ASSERT_EQ(result.status, 0) << result.errors;
    result = sandbox.run("ansify --check -g a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "ansify: compiling `a.c'\n");

    // knrify's check names the prototypes it would take away.
    std::string converted = sandbox.read("a.c");
    result = sandbox.run("knrify --check -q a.c");
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.errors.find(": warning: definition of function `main' would be converted\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(sandbox.read("a.c"), converted);

    // An error is louder than anything left to convert.
    sandbox.write("b.c", "#include \"missing.h\"\nint f(a) int a; { return a; }\n");
    result = sandbox.run("ansify --check -q a.c b.c");
    EXPECT_EQ(result.status, 33) << result.errors;
}

// -n, --diff and --check in a directory the user cannot write (a read-only
// checkout in CI): the listings and the check's copies go to a private
// directory of the run, the copies still find the headers beside their
// file, and nothing is left behind, there or in TMPDIR.
TEST(Check, WorksInADirectoryTheUserCannotWrite) {
    Sandbox sandbox;
    const char header[] = "typedef int count;\nint twice();\n";
    const char source[] =
        "#include \"a.h\"\n"
        "int\n"
        "twice(n)\n"
        "    count n;\n"
        "{\n"
        "    return 2 * n;\n"
        "}\n";
    sandbox.write("ro/a.h", header);
    sandbox.write("ro/a.c", source);
    sandbox.write("tmp/.keep", "");
    // Root may write anywhere: the programs then run as nobody, for whom
    // the sandbox (root's, mode 0755) and ro/ are read-only.
    std::string user;
    if (geteuid() == 0) {
        if (sandbox.run("command -v setpriv").status != 0)
            GTEST_SKIP() << "running as root without setpriv to run the programs as another user";
        user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    ASSERT_EQ(sandbox.run("chmod 755 . && chmod 1777 tmp && rm tmp/.keep && chmod 555 ro")
                  .status,
              0);
    std::string in_ro = "cd ro && TMPDIR=\"$PWD/../tmp\" " + user;

    RunResult check = sandbox.run(in_ro + "ansify --check -q -g a.c");
    EXPECT_EQ(check.status, 1) << check.errors;
    EXPECT_EQ(check.errors,
              "ansify: would convert file `a.c'\n"
              "ansify: would convert file `a.h'\n"
              "a.c:3: warning: definition of function `twice' would be converted\n"
              "a.h:2: warning: declaration of function `twice' would be converted\n");

    RunResult nochange = sandbox.run(in_ro + "ansify -n a.c");
    EXPECT_EQ(nochange.status, 0) << nochange.errors;
    EXPECT_NE(nochange.errors.find("ansify: 2 files would be converted: 1 definition, 1 "
                                   "declaration, 0 inserted; 0 refused\n"),
              std::string::npos)
        << nochange.errors;

    RunResult diff = sandbox.run(in_ro + "ansify --diff -q a.c");
    EXPECT_EQ(diff.status, 0) << diff.errors;
    EXPECT_EQ(diff.errors, "ansify: would convert file `a.c'\nansify: would convert file `a.h'\n");
    EXPECT_NE(diff.output.find("+twice(count n)\n"), std::string::npos) << diff.output;
    EXPECT_NE(diff.output.find("+int twice(count n);\n"), std::string::npos) << diff.output;

    EXPECT_EQ(sandbox.read("ro/a.c"), source);
    EXPECT_EQ(sandbox.read("ro/a.h"), header);
    EXPECT_EQ(sandbox.run("ls -A ro").output, "a.c\na.h\n");
    EXPECT_EQ(sandbox.run("ls -A tmp").output, "");
    sandbox.run("chmod 755 ro");
}

// Definitions whose parameter lists a header's macros make (to nothing,
// or to a parameter of their own) are refused once each, at their line,
// naming the macro, and nothing further away is taken for them.
TEST(MacroMadeParameters, AreRefusedAtTheDefinitionNamingTheMacro) {
    const struct {
        const char* title;
        const char* header;
    } cases[] = {
        {"macros that expand to nothing", "#define __G__\n#define __GDEF\n"},
        {"macros that make a parameter",
         "typedef struct { int x; } Uz_Globs;\n"
         "#define __G__ pG,\n#define __GDEF Uz_Globs *pG;\n"},
    };
    const char source[] =
        "#include \"z.h\"\n"
        "int usage(__G__ error)\n"
        "    __GDEF\n"
        "    int error;\n"
        "{\n"
        "    return error;\n"
        "}\n"
        "int testp(__G__ p)\n"
        "    __GDEF\n"
        "    char *p;\n"
        "{\n"
        "    if (p)\n"
        "        return 1;\n"
        "    return 0;\n"
        "}\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("z.h", c.header);
        sandbox.write("a.c", source);
        RunResult result = sandbox.run("ansify -N a.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors,
                  "ansify: compiling `a.c'\n"
                  "a.c:2: warning: `__G__' in the parameter list of `usage' is a macro\n"
                  "a.c:8: warning: `__G__' in the parameter list of `testp' is a macro\n"
                  "ansify: 0 files converted: 0 definitions, 0 declarations, 0 inserted; "
                  "2 refused\n");
        EXPECT_EQ(sandbox.read("a.c"), source);
    }
}

}  // namespace
