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

// What GCC 14 rejects: a call without a declaration in scope.
const std::string no_implicit = "-Werror=implicit-function-declaration";

// A run of ansify on a small program: what each file the run converts
// holds afterwards, and ansify's own messages, the summary among them.
struct LandingCase {
    const char* title;
    std::string options;
    std::vector<File> files;        // the program; the .c files among them are its sources
    std::string sources;            // ansify's operands
    std::vector<File> expected;     // converted files afterwards
    std::string messages;           // ansify's, after its compiling and converting lines
};

// Each case's program compiles before (as old C) and after ansify; after,
// without any implicit declaration, and it prints and returns what it did
// before.
void run_landing_cases(const std::vector<LandingCase>& cases) {
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const File& f : c.files) sandbox.write(f.name, f.content);
        RunResult before = sandbox.run("cc -std=gnu89 -w -o before " + c.sources + " && ./before");
        ASSERT_EQ(before.errors, "");
        RunResult result = sandbox.run(cdrv_prefix + "ansify -N " + c.options + " " + c.sources +
                                       " 2>&1 >/dev/null | grep -v -E '(compiling|converting)"
                                       " (file )?`'");
        EXPECT_EQ(result.output, c.messages);
        for (const File& f : c.expected) EXPECT_EQ(sandbox.read(f.name), f.content) << f.name;
        RunResult after = sandbox.run("cc " + no_implicit + " -o after " + c.sources + " && ./after");
        EXPECT_EQ(after.errors, "");
        EXPECT_EQ(after.status, before.status);
        EXPECT_EQ(after.output, before.output);
    }
}

std::string summary(int definitions, int inserted, int refused) {
    return "ansify: 1 file converted: " + std::to_string(definitions) +
           (definitions == 1 ? " definition" : " definitions") + ", 0 declarations, " +
           std::to_string(inserted) + " inserted; " + std::to_string(refused) + " refused\n";
}

// The compiler decides what is in scope where a declaration goes: a type
// from any header included before that place counts, whatever the file's
// text says; a library function whose types are not in scope gets the
// standard header that declares it.
TEST(Insertion, DeclarationsLandWhereTheCompilerSeesTheirTypes) {
    const std::string stdio_strlen =
        "#include <stdio.h>\n\n"
        "int main()\n{\n    printf(\"%d\\n\", (int) strlen(\"four\"));\n    return 0;\n}\n";
    const std::string bare =
        "static int down(a, b)\nconst void *a, *b;\n{\n"
        "    return *(const char *) b - *(const char *) a;\n}\n"
        "int main(argc, argv)\nint argc;\nchar **argv;\n{\n    char s[4];\n"
        "    s[0] = 'a'; s[1] = 'c'; s[2] = 'b'; s[3] = 0;\n"
        "    qsort(s, strlen(s), 1, down);\n"
        "    if (s[0] != 'c') exit(3);\n    return 0;\n}\n";
    const std::string bare_main =
        "int main(int argc, char **argv)\n{\n    char s[4];\n"
        "    s[0] = 'a'; s[1] = 'c'; s[2] = 'b'; s[3] = 0;\n"
        "    qsort(s, strlen(s), 1, down);\n"
        "    if (s[0] != 'c') exit(3);\n    return 0;\n}\n";
    const std::string bare_down =
        "static int down(const void *a, const void *b)\n{\n"
        "    return *(const char *) b - *(const char *) a;\n}\n";
    const std::string types_header = "#include <sys/types.h>\n#define MODE 0600\n";
    const std::string io =
        "#include \"io.h\"\n"
        "int main()\n{\n    char c;\n    if (chmod(\"data\", MODE) != 0) return 1;\n"
        "    return read(-1, &c, 1) == -1 ? 0 : 2;\n}\n";
    const std::string io_main =
        "int main(void)\n{\n    char c;\n    if (chmod(\"data\", MODE) != 0) return 1;\n"
        "    return read(-1, &c, 1) == -1 ? 0 : 2;\n}\n";
    const File context_header{"context.h", "typedef struct { int depth; } CONTEXT;\n"};
    const File use{"use.c",
                   "#include \"context.h\"\nint deeper(c)\nCONTEXT *c;\n{\n"
                   "    return c->depth + 1;\n}\n"};
    const std::string caller =
        "#include <stdio.h>\n#include \"context.h\"\n\n"
        "int main()\n{\n    CONTEXT c;\n    c.depth = 2;\n"
        "    printf(\"%d\\n\", deeper(&c));\n    return 0;\n}\n";
    run_landing_cases({
        {"-g, size_t from <stdio.h>", "-g", {{"a.c", stdio_strlen}}, "a.c",
         {{"a.c", "#include <stdio.h>\n\nextern size_t strlen (const char *);\n\n"
                  "int main(void)\n{\n    printf(\"%d\\n\", (int) strlen(\"four\"));\n"
                  "    return 0;\n}\n"}},
         summary(1, 1, 0)},
        {"-g, nothing included: headers for what needs size_t", "-g", {{"a.c", bare}}, "a.c",
         {{"a.c", "#include <stdlib.h>\n#include <string.h>\n\nextern void exit (int);\n\n" +
                      bare_down + bare_main}},
         summary(2, 1, 0)},
        {"-l, nothing included", "-l", {{"a.c", bare}}, "a.c",
         {{"a.c", "#include <stdlib.h>\n#include <string.h>\n\n" + bare_down +
                      "int main(int argc, char **argv)\n{\n    extern void exit (int);\n"
                      "    char s[4];\n    s[0] = 'a'; s[1] = 'c'; s[2] = 'b'; s[3] = 0;\n"
                      "    qsort(s, strlen(s), 1, down);\n"
                      "    if (s[0] != 'c') exit(3);\n    return 0;\n}\n"}},
         summary(2, 1, 0)},
        {"--headers: every library function by its header", "--headers", {{"a.c", bare}}, "a.c",
         {{"a.c", "#include <stdlib.h>\n#include <string.h>\n\n" + bare_down + bare_main}},
         summary(2, 0, 0)},
        {"-g, <sys/types.h> through a project header", "-g",
         {{"a.c", io}, {"io.h", types_header}, {"data", ""}}, "a.c",
         {{"a.c", "#include \"io.h\"\n\nextern int chmod (const char *, mode_t);\n"
                  "extern ssize_t read (int, void *, size_t);\n\n" + io_main}},
         summary(1, 2, 0)},
        {"-l, <sys/types.h> through a project header", "-l",
         {{"a.c", io}, {"io.h", types_header}, {"data", ""}}, "a.c",
         {{"a.c", "#include \"io.h\"\nint main(void)\n{\n"
                  "    extern int chmod (const char *, mode_t);\n"
                  "    extern ssize_t read (int, void *, size_t);\n"
                  "    char c;\n    if (chmod(\"data\", MODE) != 0) return 1;\n"
                  "    return read(-1, &c, 1) == -1 ? 0 : 2;\n}\n"}},
         summary(1, 2, 0)},
        {"-g, a project typedef from a project header", "-g",
         {{"a.c", caller}, context_header, use}, "a.c use.c",
         {{"a.c", "#include <stdio.h>\n#include \"context.h\"\n\n"
                  "extern int deeper (CONTEXT *c);\n\nint main(void)\n{\n    CONTEXT c;\n"
                  "    c.depth = 2;\n    printf(\"%d\\n\", deeper(&c));\n    return 0;\n}\n"},
          {"use.c", "#include \"context.h\"\nint deeper(CONTEXT *c)\n{\n"
                    "    return c->depth + 1;\n}\n"}},
         "ansify: 2 files converted: 2 definitions, 0 declarations, 1 inserted; 0 refused\n"},
    });
}

// The -g block goes before the comments that introduce the first
// definition, one blank line above and below it, as a maintainer puts
// declarations; the standard headers join the leading #include lines.
TEST(Insertion, TheBlockGoesBeforeTheCommentAboveTheFirstDefinition) {
    const std::string head =
        "/* copy: copies its argument. */\n#include <stdio.h>\n\nstatic char line[80];\n";
    const std::string body =
        "    strcpy(line, s);\n    puts(line);\n    return (int) strlen(line);\n}\n";
    run_landing_cases({
        {"-g", "-g",
         {{"a.c", head + "\n/*\n * main: copy and print.\n */\nint main()\n{\n    char *s = \"ab\";\n" +
                      body}},
         "a.c",
         {{"a.c", head + "\nextern char *strcpy (char *, const char *);\n"
                         "extern size_t strlen (const char *);\n\n"
                         "/*\n * main: copy and print.\n */\nint main(void)\n{\n"
                         "    char *s = \"ab\";\n" +
                      body}},
         summary(1, 2, 0)},
        {"--headers, with no blank line above the comment", "--headers",
         {{"a.c", head + "/* main */\nint main()\n{\n    char *s = \"ab\";\n" + body}}, "a.c",
         {{"a.c", "/* copy: copies its argument. */\n#include <stdio.h>\n#include <string.h>\n\n"
                  "static char line[80];\n/* main */\nint main(void)\n{\n"
                  "    char *s = \"ab\";\n" +
                      body}},
         summary(1, 0, 0)},
    });
}

// A declaration whose type is in scope neither where -g nor where -l puts
// it, of a function that has no standard header, is refused: the warning
// names the type and the place, and the summary counts it.
TEST(Insertion, ARefusalNamesTheMissingTypeAndThePlace) {
    const File context_header{"context.h", "typedef struct { int depth; } CONTEXT;\n"};
    const File use{"use.c",
                   "#include \"context.h\"\nint deeper(c)\nCONTEXT *c;\n{\n"
                   "    return c ? c->depth + 1 : 0;\n}\n"};
    const std::string caller = "int n;\nint main()\n{\n    return deeper(0);\n}\n";
    const struct {
        const char* option;
        std::string message;
    } cases[] = {
        {"-g",
         "a.c:2: warning: declaration of `deeper' needs type `CONTEXT', which is not declared "
         "before the first definition\nansify: global declaration for function `deeper' not "
         "inserted\n"},
        {"-l",
         "a.c:3: warning: declaration of `deeper' needs type `CONTEXT', which is not declared "
         "at the start of `main'\nansify: local declaration for function `deeper' not "
         "inserted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Sandbox sandbox;
        for (const File& f : {File{"a.c", caller}, context_header, use}) sandbox.write(f.name, f.content);
        RunResult result = sandbox.run(cdrv_prefix + "ansify -N " + c.option +
                                       " a.c use.c 2>&1 >/dev/null | grep -v -E "
                                       "'(compiling|converting) (file )?`'");
        EXPECT_EQ(result.output,
                  c.message +
                      "ansify: 2 files converted: 2 definitions, 0 declarations, 0 inserted; "
                      "1 refused\n");
        EXPECT_EQ(sandbox.read("a.c"), "int n;\nint main(void)\n{\n    return deeper(0);\n}\n");
    }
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
