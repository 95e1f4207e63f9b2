// ansify -g and -l through cdrv and the system compiler: the declarations
// they insert compile where they go (tags declared first, no type the file
// lacks, no internal name of the C library), and every body that calls a
// function undeclared gets its declaration. And -C: only the run's own,
// successfully rewritten files are renamed.
#include <gtest/gtest.h>

#include <string>

#include "tests/sandbox.h"

namespace {

// Runs the real compiler driver with the built library listing.
const std::string cdrv_prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

// ansify's own messages after its converting line: those that begin with
// its name or with "a.c: LINE: ", but for the summary at the end.
const std::string only_ansify =
    " a.c 2>&1 >/dev/null | grep -E '^(ansify|a\\.c:[0-9]+): ' | grep -v ' converted: '";

// What GCC 14 makes errors of, and the warnings an inserted declaration
// that does not fit would raise.
const std::string strict =
    "cc -c -Werror=implicit-function-declaration -Werror=implicit-int "
    "-Werror=incompatible-pointer-types -Werror=int-conversion -Werror -o a.o a.c";

struct InsertionCase {
    const char* title;
    std::string options;
    std::string source;
    std::string expected;  // the file afterwards
    std::string messages;  // ansify's after "converting file"
    bool strict;           // the result compiles with the strict options
};

void run_insertion_cases(const std::vector<InsertionCase>& cases) {
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("a.c", c.source);
        ASSERT_EQ(sandbox.run("cc -std=gnu89 -w -c -o a.o a.c").status, 0);
        RunResult result = sandbox.run(cdrv_prefix + "ansify -N " + c.options + only_ansify);
        EXPECT_EQ(result.output,
                  "ansify: compiling `a.c'\nansify: converting file `a.c'\n" + c.messages);
        EXPECT_EQ(sandbox.read("a.c"), c.expected);
        RunResult compiled = sandbox.run(c.strict ? strict : "cc -std=gnu89 -c -o a.o a.c");
        EXPECT_EQ(compiled.status, 0) << compiled.errors;
    }
}

const std::string utime_declaration = "extern int utime (const char *, const struct utimbuf *);";

TEST(Insertion, TagsAreDeclaredAtFileScopeFirst) {
    const std::string own_struct = "struct utimbuf { long actime, modtime; };\n";
    const std::string call = "int main()\n{\n    return utime(\"x\", 0);\n}\n";
    const std::string converted_call = "int main(void)\n{\n    return utime(\"x\", 0);\n}\n";
    run_insertion_cases({
        {"-g, the file declares the structure", "-g", own_struct + call,
         own_struct + "\n" + utime_declaration + "\n\n" + converted_call, "", true},
        {"-g, the file lacks the structure", "-g", "int n;\n" + call,
         "int n;\n\nstruct utimbuf;\n" + utime_declaration + "\n\n" + converted_call, "", true},
        {"-l, the file lacks the structure", "-l", "int n;\n" + call,
         "int n;\n\nstruct utimbuf;\n\nint main(void)\n{\n    " + utime_declaration +
             "\n    return utime(\"x\", 0);\n}\n",
         "", true},
    });
}

TEST(Insertion, DeclarationsNeedingMissingTypesStayOut) {
    const std::string compare =
        "int cmp(a, b) const void *a; const void *b;\n"
        "{\n    return *(const char *) a - *(const char *) b;\n}\n";
    const std::string converted_compare =
        "int cmp(const void *a, const void *b)\n"
        "{\n    return *(const char *) a - *(const char *) b;\n}\n";
    const std::string call = "int main()\n{\n    char s[4] = \"dcb\";\n    qsort(s, 3, 1, cmp);\n"
                             "    return s[0] == 'b' ? 0 : 1;\n}\n";
    const std::string converted_call = "int main(void)\n{\n    char s[4] = \"dcb\";\n"
                                       "    qsort(s, 3, 1, cmp);\n    return s[0] == 'b' ? 0 : 1;\n}\n";
    const std::string qsort_declaration =
        "extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));";
    run_insertion_cases({
        // size_t is nowhere before the first definition, nor in main: the
        // call stays implicit.
        {"-g, no size_t", "-g", compare + call, converted_compare + converted_call,
         "a.c:1: warning: declaration of `qsort' needs type `size_t', which is not declared "
         "here\nansify: global declaration for function `qsort' not inserted\n",
         false},
        {"-l, no size_t", "-l", compare + call, converted_compare + converted_call,
         "a.c:6: warning: declaration of `qsort' needs type `size_t', which is not declared "
         "here\nansify: local declaration for function `qsort' not inserted\n",
         false},
        // <stdio.h> declares size_t; the compare function's type is spelled
        // out, since the library's name for it is internal.
        {"-g, size_t from <stdio.h>", "-g", "#include <stdio.h>\n" + compare + call,
         "#include <stdio.h>\n\n" + qsort_declaration + "\n\n" + converted_compare +
             converted_call,
         "", true},
    });
}

// A function called from two functions and from nested blocks, defined
// after its calls, and a library function called likewise: each calling
// body declares both, once, and the program does what it did.
TEST(Insertion, EveryCallingBodyDeclaresTheFunction) {
    const std::string source =
        "#include <stdio.h>\n"
        "int first(n)\nint n;\n{\n"
        "    if (n > 0) {\n        while (n--) {\n            n += strlen(\"ab\") - 2;\n"
        "        }\n    }\n    {\n        return twice(n);\n    }\n}\n"
        "int second()\n{\n    {\n        printf(\"%d\\n\", (int) strlen(\"abc\"));\n    }\n"
        "    return twice(2);\n}\n"
        "int main()\n{\n    return first(1) + second() == 2 ? 0 : 1;\n}\n"
        "int twice(x) int x; { return 2 * x; }\n";
    const std::string declarations =
        "    extern size_t strlen (const char *);\n    int twice (int x);\n";
    const std::string expected =
        "#include <stdio.h>\n"
        "int first(int n)\n{\n" + declarations +
        "    if (n > 0) {\n        while (n--) {\n            n += strlen(\"ab\") - 2;\n"
        "        }\n    }\n    {\n        return twice(n);\n    }\n}\n"
        "int second(void)\n{\n" + declarations +
        "    {\n        printf(\"%d\\n\", (int) strlen(\"abc\"));\n    }\n"
        "    return twice(2);\n}\n"
        "int main(void)\n{\n    return first(1) + second() == 2 ? 0 : 1;\n}\n"
        "int twice(int x) { return 2 * x; }\n";
    Sandbox sandbox;
    sandbox.write("a.c", source);
    RunResult before = sandbox.run("cc -std=gnu89 -w -o before a.c && ./before");
    RunResult result = sandbox.run(cdrv_prefix + "ansify -N -l" + only_ansify);
    EXPECT_EQ(result.output, "ansify: compiling `a.c'\nansify: converting file `a.c'\n");
    EXPECT_EQ(sandbox.read("a.c"), expected);
    EXPECT_EQ(sandbox.run(strict).status, 0);
    RunResult after = sandbox.run("cc -o after a.c && ./after");
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.output, before.output);
}

TEST(CplusplusRename, OnlyTheRunsOwnFilesAreRenamed) {
    Sandbox sandbox;
    sandbox.write("src/a.c", "#include \"../other/part.c\"\nint main() { return part(1); }\n");
    sandbox.write("src/b.c", "int b(void) { return 0; }\n");
    sandbox.write("other/part.c", "int part(x) int x; { return x; }\n");
    RunResult result = sandbox.run("cd src && " + cdrv_prefix + "ansify -q -N -C a.c b.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    // b.c needed no conversion and is renamed all the same.
    EXPECT_TRUE(sandbox.exists("src/a.cc"));
    EXPECT_TRUE(sandbox.exists("src/b.cc"));
    EXPECT_FALSE(sandbox.exists("src/a.c"));
    EXPECT_EQ(sandbox.read("other/part.c"), "int part(x) int x; { return x; }\n");
    EXPECT_FALSE(sandbox.exists("other/part.cc"));
}

// With the temporary file of the rewrite refused, a.c keeps its old text
// and its name, and the run fails.
TEST(CplusplusRename, AFailedRewriteKeepsTheName) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized program cannot preload the fault-injection library";
#endif
    Sandbox sandbox;
    const std::string source = "int f(x) int x; { return x; }\n";
    sandbox.write("a.c", source);
    ASSERT_EQ(sandbox.run("cc -shared -fPIC -o shim.so '" SOURCE_DIR "/tests/faults/shim.c' -ldl")
                  .status,
              0);
    RunResult result = sandbox.run(cdrv_prefix +
                                   "LD_PRELOAD=./shim.so FAULT_PROCESS=ansify FAULT_CALL=mkstemp "
                                   "FAULT_NTH=1 ansify -q -N -C a.c");
    EXPECT_EQ(result.status, 33) << result.errors;
    EXPECT_EQ(sandbox.read("a.c"), source);
    EXPECT_FALSE(sandbox.exists("a.cc"));
}

}  // namespace
