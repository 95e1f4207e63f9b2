// End-to-end tests of what keeps a run's meaning: a function refused in one
// file stays unconverted in all, the compiler's check of every rewritten
// text, --diff and the summary, through the real compiler driver.
#include <gtest/gtest.h>

#include <string>

#include "tests/sandbox.h"

namespace {

const std::string prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

// A file that declares first with an attribute knrify will not separate
// from its prototype, and a function it does convert; b.c defines first.
const File a_c{"a.c",
               "extern int first(int *p) __attribute__((nonnull));\n"
               "\n"
               "int g(int *y)\n"
               "{\n"
               "    return first(y);\n"
               "}\n"};
const File b_c{"b.c",
               "int first(int *p)\n"
               "{\n"
               "    return *p;\n"
               "}\n"};

TEST(Verify, AFunctionRefusedInOneFileStaysUnconvertedInAll) {
    Sandbox sandbox;
    sandbox.write(a_c.name, a_c.content);
    sandbox.write(b_c.name, b_c.content);
    RunResult result = sandbox.run(prefix + "knrify -N a.c b.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("b.c"), b_c.content);
    EXPECT_EQ(sandbox.read("a.c"),
              "extern int first(int *p) __attribute__((nonnull));\n\n"
              "int g(y)\n     int *y;\n{\n    return first(y);\n}\n");
    EXPECT_NE(result.errors.find("a.c:1: warning: `first' left as it is: its declaration here "
                                 "was not converted\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(sandbox.run("cc -c -Wall -Werror a.c b.c").status, 0);
}

// A driver that refuses any source holding "(int a)": the text ansify
// makes of one's header, so that only the check of the new text fails.
const char strict_driver[] =
    "#!/bin/sh\n"
    "for last; do :; done\n"
    "if grep -q '(int a)' \"$last\"; then exit 1; fi\n"
    "exec cdrv \"$@\"\n";

const char old_style[] =
    "int one(a)\n"
    "    int a;\n"
    "{\n"
    "    return a;\n"
    "}\n";

// A driver that fails without a word about the text fails the check
// itself: an error, and no file written.
TEST(Verify, ATextThatDoesNotCompileNeverReplacesTheFile) {
    struct Case {
        const char* options;
        int status;
        const char* expected;
        const char* message;
    } cases[] = {
        {"", 33, old_style,
         "ansify: the compiler failed while checking `c.c': it exited with status 1 and said "
         "nothing\n"},
        {"--no-verify", 0, "int one(int a)\n{\n    return a;\n}\n", nullptr},
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        sandbox.write("c.c", old_style);
        sandbox.write("strict", strict_driver);
        RunResult result = sandbox.run("chmod +x strict && " + prefix + "ansify -N -p ./strict " +
                                       c.options + " c.c");
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(sandbox.read("c.c"), c.expected) << c.options;
        bool reported = result.errors.find(c.message ? c.message : "left as it is") !=
                        std::string::npos;
        EXPECT_EQ(reported, c.message != nullptr) << result.errors;
        EXPECT_EQ(sandbox.run("ls -A | grep -c verify").output, "0\n");
    }
}

// The driver's errors name the lines that do not compile: only the function
// whose edits made them is left as it was.
TEST(Verify, ACompileFailureIsNarrowedToTheFunctionsOnItsLines) {
    const char reporting_driver[] =
        "#!/bin/sh\n"
        "for last; do :; done\n"
        "line=$(grep -n '(int a)' \"$last\" | head -1 | cut -d: -f1)\n"
        // The checked text names its file in a first "#line 1".
        "name=$(sed -n '1s/^#line 1 \"\\(.*\\)\"$/\\1/p' \"$last\")\n"
        "if [ -n \"$line\" ]; then echo \"$name:$((line - 1)):5: error: refused\" >&2; exit 1; fi\n"
        "exec cdrv \"$@\"\n";
    Sandbox sandbox;
    sandbox.write("c.c", std::string(old_style) + "int two(b)\n    int b;\n{\n    return b;\n}\n");
    sandbox.write("reporting", reporting_driver);
    RunResult result =
        sandbox.run("chmod +x reporting && " + prefix + "ansify -N -p ./reporting c.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("c.c"), std::string(old_style) + "int two(int b)\n{\n    return b;\n}\n");
    EXPECT_NE(result.errors.find("ansify: `one' left as it is: c.c:1: refused\n"),
              std::string::npos)
        << result.errors;
}

// A header is checked inside a source that includes it, which declares the
// types it names; its prototype must still agree with the definition there.
TEST(Verify, AHeaderIsCheckedWhereItIsIncluded) {
    struct Case {
        const char* title;
        const char* header;
        const char* expected_header;
        const char* definition;
        const char* message;
    } cases[] = {
        {"FILE from the source's own include", "extern int dump();\n",
         "extern int dump(FILE *fp, int n);\n",
         "int dump(fp, n) FILE *fp; int n; { return fprintf(fp, \"%d\", n); }\n", nullptr},
        // The prototype would name the structure before the header declares
        // it: another type than the definition's.
        {"a structure declared after the prototype", "extern int put();\nstruct big { FILE *f; };\n",
         nullptr, "int put(s) struct big *s; { return fputc('x', s->f); }\n",
         "ansify: `put' left as it is: s.c:3: conflicting types for 'put'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        const std::string source = std::string("#include <stdio.h>\n#include \"h.h\"\n") + c.definition;
        sandbox.write("h.h", c.header);
        sandbox.write("s.c", source);
        RunResult result = sandbox.run(prefix + "ansify -N s.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(sandbox.read("h.h"), c.expected_header ? c.expected_header : c.header);
        if (c.message) {
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
            EXPECT_EQ(sandbox.read("s.c"), source);
        }
        EXPECT_EQ(sandbox.run("cc -c -Wall -Werror s.c").status, 0);
        EXPECT_EQ(sandbox.run("ls -A | grep -c verify").output, "0\n");
    }
}

TEST(Verify, DiffPrintsAPatchAndChangesNothing) {
    Sandbox sandbox;
    sandbox.write("c.c", old_style);
    sandbox.write("sub/d.c", old_style);
    RunResult result = sandbox.run(prefix + "ansify -d sub --diff c.c sub/d.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string hunk =
        "@@ -1,5 +1,4 @@\n"
        "-int one(a)\n"
        "-    int a;\n"
        "+int one(int a)\n"
        " {\n"
        "     return a;\n"
        " }\n";
    EXPECT_EQ(result.output, "--- a/c.c\n+++ b/c.c\n" + hunk + "--- a/sub/d.c\n+++ b/sub/d.c\n" + hunk);
    EXPECT_EQ(sandbox.read("c.c"), old_style);
    EXPECT_EQ(sandbox.run("ls -A . sub | grep -v '^\\.std' | tr '\\n' ' '").output,
              ".: c.c sub  sub: d.c ");
    sandbox.write("patch.diff", result.output);
    EXPECT_EQ(sandbox.run("git apply --check patch.diff").status, 0);
    RunResult patched = sandbox.run("patch -s -p1 < patch.diff && cat c.c sub/d.c");
    EXPECT_EQ(patched.output, "int one(int a)\n{\n    return a;\n}\nint one(int a)\n{\n    return a;\n}\n");
}

TEST(Verify, SummaryUnlessQuiet) {
    struct Case {
        const char* options;
        const char* last_line;
    } cases[] = {
        {"-N", "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 0 refused"},
        {"-n", "ansify: 1 file would be converted: 1 definition, 0 declarations, 0 inserted; 0 "
               "refused"},
        {"-n --no-verify",
         "ansify: 1 file would be converted: 1 definition, 0 declarations, 0 inserted; 0 "
         "refused; not checked by the compiler"},
        {"-N -q", "ansify: converting file `c.c'"},
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        sandbox.write("c.c", "int two();\n" + std::string(old_style));
        RunResult result =
            sandbox.run(prefix + "ansify " + c.options + " c.c 2>&1 >/dev/null | grep '^ansify' | tail -1");
        EXPECT_EQ(result.output, std::string(c.last_line) + "\n") << c.options;
    }
}

}  // namespace
