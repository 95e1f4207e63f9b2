// Functions with a parameter the default promotions change (float, short,
// char), called through a pointer: the call passes what the pointer's type
// says, so such a function keeps its old-style definition unless every
// pointer it reaches names its types. Through the real compiler, each
// program prints what it printed before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

const std::string prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

struct PointerCase {
    const char* title;
    std::vector<File> files;
    std::string sources;
    std::string held;  // a message that holds the callback back; empty: it converts
    std::string typed;  // the pointer as the conversion types it, when it does
};

const std::string callback = "int cb_half(f) float f; { return (int) (f * 2); }\n";

const std::vector<PointerCase> cases = {
    {"passed as an argument to a pointer declared ()",
     {{"p.c", "#include <stdio.h>\n" + callback +
                  "int apply(fn, x) int (*fn)(); double x; { return (*fn)(x); }\n"
                  "int main() { printf(\"%d\\n\", apply(cb_half, 2.5)); return 0; }\n"}},
     "p.c", "", "int apply(int (*fn)(float), double x)"},
    {"stored in a structure member declared ()",
     {{"s.c", "#include <stdio.h>\nstruct op { char *name; int (*fn)(); };\n" + callback +
                  "struct op ops[] = { { \"half\", cb_half } };\n"
                  "int main() { printf(\"%d\\n\", (*ops[0].fn)(2.5)); return 0; }\n"}},
     "s.c", "", "int (*fn)(float);"},
    {"passed to a parameter of a function of another file",
     {{"a.c", "#include <stdio.h>\n" + callback +
                  "int main() { printf(\"%d\\n\", apply(cb_half, 2.5)); return 0; }\n"},
      {"b.c", "int apply(fn, x) int (*fn)(); double x; { return (*fn)(x); }\n"}},
     "a.c b.c", "`cb_half' left as it is: a.c:3: pass", ""},
    {"stored through a cast to a pointer declared ()",
     {{"c.c", "#include <stdio.h>\n" + callback +
                  "int (*fp)();\n"
                  "int main() { fp = (int (*)()) cb_half; printf(\"%d\\n\", (*fp)(2.5)); "
                  "return 0; }\n"}},
     "c.c", "`cb_half' left as it is: c.c:4: converted by a cast", ""},
    {"called directly only",
     {{"d.c", "#include <stdio.h>\n" + callback +
                  "int twice(x) double x; { return cb_half(x) * 2; }\n"
                  "int main() { printf(\"%d\\n\", twice(2.5)); return 0; }\n"}},
     "d.c", "", ""},
};

// Builds and runs the program of files in sandbox; its output and status.
RunResult run_program(Sandbox& sandbox, const std::string& sources, const char* name) {
    return sandbox.run(std::string("cc -w -o ") + name + " " + sources + " && ./" + name);
}

}  // namespace

TEST(PointerCalls, ANarrowCallbackKeepsItsMeaningInEveryMode) {
    for (const PointerCase& c : cases) {
        for (const char* mode : {"", "-g", "-l"}) {
            SCOPED_TRACE(std::string(c.title) + ", ansify " + mode);
            Sandbox sandbox;
            for (const File& file : c.files) sandbox.write(file.name, file.content);
            RunResult before = run_program(sandbox, c.sources, "before");
            ASSERT_EQ(before.status, 0) << before.errors;
            RunResult converted =
                sandbox.run(prefix + "ansify -q -N " + mode + " " + c.sources);
            EXPECT_EQ(converted.status, 0) << converted.errors;
            RunResult after = run_program(sandbox, c.sources, "after");
            EXPECT_EQ(after.output, before.output);
            std::string first = sandbox.read(c.files.front().name);
            if (c.held.empty()) {
                EXPECT_NE(first.find("int cb_half(float f)"), std::string::npos) << first;
                EXPECT_NE(first.find(c.typed), std::string::npos) << first;
            } else {
                EXPECT_NE(converted.errors.find(c.held), std::string::npos) << converted.errors;
                EXPECT_NE(first.find("cb_half(f) float f;"), std::string::npos) << first;
            }
        }
    }
}

// knrify keeps what the calls through a pointer need, and ansify takes the
// result back: the program prints the same at every step.
TEST(PointerCalls, ARoundTripKeepsWhatCallsThroughPointersPass) {
    Sandbox sandbox;
    sandbox.write("k.c",
                  "#include <stdio.h>\n"
                  "int cb_half(float f) { return (int) (f * 2); }\n"
                  "int apply(int (*fn)(float), double x) { return (*fn)(x); }\n"
                  "struct op { const char *name; int (*fn)(float); } ops[] = "
                  "{ { \"half\", cb_half } };\n"
                  "int main(void) { printf(\"%d %d\\n\", apply(cb_half, 2.5), "
                  "(*ops[0].fn)(2.5)); return 0; }\n");
    RunResult before = run_program(sandbox, "k.c", "before");
    ASSERT_EQ(before.output, "5 5\n");
    for (const char* program : {"knrify", "ansify"}) {
        SCOPED_TRACE(program);
        RunResult converted = sandbox.run(prefix + program + " -q -N k.c");
        EXPECT_EQ(converted.status, 0) << converted.errors;
        EXPECT_EQ(run_program(sandbox, "k.c", "after").output, before.output);
    }
}

// A converted function stored in a pointer whose type no longer fits it (a
// comparison function passed to qsort) is held back alone: the rest of its
// file converts, the declarations of -g go in, and GCC 14's errors stay
// away.
TEST(PointerCalls, AnUnfitPointerHoldsBackOnlyTheFunctionStoredInIt) {
    Sandbox sandbox;
    sandbox.write("q.c",
                  "#include <stdio.h>\n"
                  "char *names[] = { \"pear\", \"apple\", \"fig\" };\n"
                  "int cmp(a, b) char **a, **b; { return strcmp(*a, *b); }\n"
                  "int main(argc, argv) int argc; char **argv; {\n"
                  "    int i;\n"
                  "    qsort(names, 3, sizeof names[0], cmp);\n"
                  "    for (i = 0; i < 3; i++) printf(\"%s\\n\", names[i]);\n"
                  "    exit(0);\n"
                  "}\n");
    RunResult before = run_program(sandbox, "q.c", "before");
    RunResult converted = sandbox.run(prefix + "ansify -N -g q.c");
    EXPECT_EQ(converted.status, 0) << converted.errors;
    EXPECT_NE(converted.errors.find("ansify: `cmp' left as it is: q.c:6: passing argument 4 of "
                                    "'qsort' from incompatible pointer type\n"),
              std::string::npos)
        << converted.errors;
    EXPECT_NE(converted.errors.find("1 definition, 0 declarations, 3 inserted; 1 refused"),
              std::string::npos)
        << converted.errors;
    std::string text = sandbox.read("q.c");
    EXPECT_NE(text.find("int main(int argc, char **argv)"), std::string::npos) << text;
    RunResult after = sandbox.run(
        "cc -Werror=implicit-function-declaration -Werror=incompatible-pointer-types -o after q.c "
        "&& ./after");
    EXPECT_EQ(after.errors, "");
    EXPECT_EQ(after.output, before.output);
}

// A function held back stays declared where -g declares it: its callers in
// other files get the declaration that agrees with its old-style
// definition, and compile with GCC 14's errors.
TEST(PointerCalls, AHeldBackFunctionStaysDeclaredForItsCallers) {
    Sandbox sandbox;
    sandbox.write("a.c",
                  "#include <stdio.h>\n"
                  "char *names[] = { \"pear\", \"apple\", \"fig\" };\n"
                  "int cmp(a, b) char **a, **b; { return strcmp(*a, *b); }\n"
                  "int main() {\n"
                  "    qsort(names, 3, sizeof names[0], cmp);\n"
                  "    printf(\"%s %d\\n\", names[0], first());\n"
                  "    return 0;\n"
                  "}\n");
    sandbox.write("b.c", "char *one = \"x\", *two = \"y\";\n"
                         "int first() { return cmp(&one, &two) < 0; }\n");
    RunResult before = run_program(sandbox, "a.c b.c", "before");
    RunResult converted = sandbox.run(prefix + "ansify -N -g a.c b.c");
    EXPECT_EQ(converted.status, 0) << converted.errors;
    EXPECT_NE(converted.errors.find("`cmp' left as it is"), std::string::npos) << converted.errors;
    EXPECT_NE(sandbox.read("b.c").find("extern int cmp ();"), std::string::npos)
        << sandbox.read("b.c");
    RunResult after = sandbox.run(
        "cc -Werror=implicit-function-declaration -Werror=incompatible-pointer-types -o after "
        "a.c b.c && ./after");
    EXPECT_EQ(after.errors, "");
    EXPECT_EQ(after.output, before.output);
}

// Functions of different lists that a conditional stores in a () pointer,
// which keeps its empty list since their lists differ: the compiler types
// the choice as no function at all and says nothing of the pointer, so
// both are held back, while the function around them converts.
TEST(PointerCalls, FunctionsChosenByAConditionalAreHeldBack) {
    Sandbox sandbox;
    sandbox.write("v.c",
                  "#include <stdio.h>\n"
                  "int (*hook)();\n"
                  "int add(a, b) short a; short b; { return a + b; }\n"
                  "int sub(a, b) char a; char b; { return a - b; }\n"
                  "int pick(flag) int flag;\n"
                  "{\n"
                  "    hook = flag ? add : sub;\n"
                  "    return (*hook)(7, 3);\n"
                  "}\n"
                  "int main() { printf(\"%d %d\\n\", pick(1), pick(0)); return 0; }\n");
    RunResult before = run_program(sandbox, "v.c", "before");
    RunResult converted = sandbox.run(prefix + "ansify -N v.c");
    EXPECT_EQ(converted.status, 0) << converted.errors;
    for (const char* held : {"`add' left as it is: v.c:7: chosen by a conditional expression",
                             "`sub' left as it is"})
        EXPECT_NE(converted.errors.find(held), std::string::npos) << converted.errors;
    EXPECT_NE(sandbox.read("v.c").find("int pick(int flag)"), std::string::npos);
    EXPECT_EQ(run_program(sandbox, "v.c", "after").output, before.output);
}

// A call that does not fit a converted function's prototype keeps its own
// file's declaration without the prototype, and passes what its author
// wrote; the function converts, and its other callers get the prototype.
// A pointer whose new list its use rejects (qsort's comparison) keeps its
// empty one alone. Each program builds with GCC 14's errors and prints
// what it printed before.
TEST(PointerCalls, AMisfitUseHoldsBackOnlyItsOwnDeclarationOrList) {
    const std::string gcc14 =
        "cc -Werror=implicit-function-declaration -Werror=incompatible-pointer-types "
        "-Werror=int-conversion -Werror=implicit-int -o after ";
    const struct {
        const char* title;
        std::vector<File> files;
        std::string sources;
        std::vector<std::string> expected;  // (file, text) pairs, flattened
        std::string message;
    } cases[] = {
        {"one bad call in another file",
         {{"w.c", "int wait_for(n, label) int n; char *label; { return n + label[0]; }\n"},
          {"g.c", "int good() { return wait_for(1, \"a\"); }\n"},
          {"b.c", "#include <stdio.h>\n"
                  "int main() { printf(\"%d %d\\n\", good(), wait_for(2, \"b\", 0)); return 0; }\n"}},
         "w.c g.c b.c",
         {"w.c", "int wait_for(int n, char *label)", "g.c", "extern int wait_for (int n, char *label);",
          "b.c", "extern int wait_for ();"},
         "declaration of `wait_for' inserted in `b.c' without its prototype, which a call there "
         "does not fit: b.c:2: too many arguments to function 'wait_for'"},
        {"a () pointer given a comparison function and passed to qsort",
         {{"q.c", "#include <stdio.h>\n#include <string.h>\n"
                  "char *names[] = { \"pear\", \"apple\", \"fig\" };\n"
                  "int cmp(a, b) char **a, **b; { return strcmp(*a, *b); }\n"
                  "int (*fp)() = cmp;\n"
                  "int main() {\n"
                  "    qsort(names, 3, sizeof names[0], fp);\n"
                  "    printf(\"%s %s %s\\n\", names[0], names[1], names[2]);\n"
                  "    return 0;\n"
                  "}\n"}},
         "q.c",
         {"q.c", "int cmp(char **a, char **b)", "q.c", "int (*fp)() = cmp;"},
         "`fp' left as it is: q.c:7: passing argument 4 of 'qsort' from incompatible pointer "
         "type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const File& file : c.files) sandbox.write(file.name, file.content);
        RunResult before = run_program(sandbox, c.sources, "before");
        ASSERT_EQ(before.status, 0) << before.errors;
        RunResult converted = sandbox.run(prefix + "ansify -N -g " + c.sources);
        EXPECT_EQ(converted.status, 0) << converted.errors;
        EXPECT_NE(converted.errors.find(c.message), std::string::npos) << converted.errors;
        for (size_t i = 0; i + 1 < c.expected.size(); i += 2)
            EXPECT_NE(sandbox.read(c.expected[i]).find(c.expected[i + 1]), std::string::npos)
                << sandbox.read(c.expected[i]);
        RunResult after = sandbox.run(gcc14 + c.sources + " && ./after");
        EXPECT_EQ(after.errors, "");
        EXPECT_EQ(after.output, before.output);
    }
}
