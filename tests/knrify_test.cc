// knrify end to end: prototype declarations lose their parameter lists and
// prototype definitions become old-style ones, through the fake driver
// (tests/bin/fakecdrv, which writes the listing from <source>.listing) for
// exact control, and through the real compiler, whose result must still
// compile and behave as before.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/sandbox.h"

namespace {

const char source[] =
    "int log_all(const char *fmt, ...);\n"
    "int twice(int x);\n"
    "#define NAME thrice\n"
    "int NAME(int x)\n"
    "{\n"
    "    return 3 * x;\n"
    "}\n"
    "int twice(int x) {\n"
    "    return 2 * x;\n"
    "}\n"
    "int log_all(const char *fmt, ...)\n"
    "{\n"
    "    return fmt != 0;\n"
    "}\n";
// Definitions at the line of their body's brace, as the driver lists them.
const char listing[] =
    "/* compiled from: . */\n"
    "/* c.c:1:NC */ extern int log_all (const char *, ...);\n"
    "/* c.c:2:NC */ extern int twice (int);\n"
    "/* c.c:5:NF */ extern int thrice (int x); /* (x) int x; */\n"
    "/* c.c:8:NF */ extern int twice (int x); /* (x) int x; */\n"
    "/* c.c:12:NF */ extern int log_all (const char *fmt, ...); /* (fmt) const char *fmt; */\n";

// text with each of the edits (old text, new text) made at the first place
// that holds the old text.
std::string with_edits(std::string text,
                       const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// source converted with the indent text.
std::string converted(const std::string& indent) {
    return with_edits(source, {
                                  {"int twice(int x);", "int twice();"},
                                  {"int twice(int x) {", "int twice(x)\n" + indent + "int x;\n {"},
                              });
}

TEST(Knrify, ConvertsWhatItCanAndSaysWhatItLeaves) {
    const std::string mismatch =
        "c.c: 4: warning: found `NAME' but expected `thrice'\n"
        "knrify: definition of function `thrice' not converted\n";
    struct Case {
        const char* title;
        std::string command;
        std::string errors;
        std::string result;
    };
    const Case cases[] = {
        {"default indent", "knrify -p fakecdrv c.c",
         "knrify: compiling `c.c'\nknrify: converting file `c.c'\n"
         "c.c: 1: warning: declaration of stdarg not converted\n" +
             mismatch + "c.c: 11: warning: definition of stdarg not converted\n",
         converted("     ")},
        {"-q keeps only the refusal", "knrify -q -p fakecdrv c.c",
         "knrify: converting file `c.c'\n" + mismatch, converted("     ")},
        {"-i with a tab", "knrify -i \"$(printf '\\t')\" -q -p fakecdrv c.c",
         "knrify: converting file `c.c'\n" + mismatch, converted("\t")},
        {"-n changes nothing", "knrify -n -q -p fakecdrv c.c",
         "knrify: would convert file `c.c'\n" + mismatch, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("c.c", source);
        sandbox.write("c.c.listing", listing);
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(sandbox.read("c.c"), c.result);
        EXPECT_EQ(sandbox.exists("c.sav"), c.result != source);
    }
}

// A listing that names the line of a call for a declaration must not make
// knrify empty the call's arguments: the result would compile and call the
// function without them.
TEST(Knrify, CallOnTheListedLineKeepsItsArguments) {
    const std::string before =
        "int f(int);\n"
        "int g(int y)\n"
        "{\n"
        "    return f(y) + 1;\n"
        "}\n";
    Sandbox sandbox;
    sandbox.write("k.c", before);
    sandbox.write("k.c.listing",
                  "/* compiled from: . */\n"
                  "/* k.c:1:NC */ extern int f (int);\n"
                  "/* k.c:4:NC */ extern int f (int);\n");
    RunResult result = sandbox.run("knrify -p fakecdrv k.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors,
              "knrify: compiling `k.c'\n"
              "knrify: converting file `k.c'\n"
              "k.c: 4: warning: source too confusing\n"
              "knrify: declaration of function `f' not converted\n");
    EXPECT_EQ(sandbox.read("k.c"), with_edits(before, {{"int f(int);", "int f();"}}));
}

// Builds and runs prog.c with the system compiler; returns what it printed
// (with the compiler's complaints, if any).
std::string build_and_run(const Sandbox& sandbox) {
    RunResult result = sandbox.run("cc -Wall -Werror -o prog prog.c 2>&1 && ./prog");
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

TEST(Knrify, RealCompilerResultStillBuildsAndRuns) {
    const std::string before =
        "#include <stdarg.h>\n"
        "#include <stdio.h>\n"
        "\n"
        "extern int add (int a, int b);\n"
        "static int (*pick(int which))(int);\n"
        "static int twice(int x);\n"
        "int sum(int count, ...);\n"
        "\n"
        "int add(int a, int b)\n"
        "{\n"
        "    return a + b;\n"
        "}\n"
        "\n"
        "static int twice(int x) {\n"
        "    return 2 * x;\n"
        "}\n"
        "\n"
        "static int (*pick(int which))(int)\n"
        "{\n"
        "    if (which)\n"
        "        return twice;\n"
        "    return 0;\n"
        "}\n"
        "\n"
        "int sum(int count, ...)\n"
        "{\n"
        "    va_list ap;\n"
        "    int total = 0;\n"
        "    va_start(ap, count);\n"
        "    while (count-- > 0)\n"
        "        total += va_arg(ap, int);\n"
        "    va_end(ap);\n"
        "    return total;\n"
        "}\n"
        "\n"
        "int main(void)\n"
        "{\n"
        "    printf(\"%d\\n\", add(1, 2) + pick(1)(3) + sum(2, 4, 5));\n"
        "    return 0;\n"
        "}\n";
    const std::string after = with_edits(
        before, {
                    {"extern int add (int a, int b);", "extern int add ();"},
                    {"static int (*pick(int which))(int);", "static int (*pick())();"},
                    {"static int twice(int x);", "static int twice();"},
                    {"int add(int a, int b)\n", "int add(a, b)\n     int a;\n     int b;\n"},
                    {"static int twice(int x) {", "static int twice(x)\n     int x;\n {"},
                    {"static int (*pick(int which))(int)\n",
                     "static int (*pick(which))()\n     int which;\n"},
                    {"int main(void)", "int main()"},
                });
    Sandbox sandbox;
    sandbox.write("prog.c", before);
    EXPECT_EQ(build_and_run(sandbox), "18\n");
    RunResult result = sandbox.run("knrify prog.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors,
              "knrify: compiling `prog.c'\n"
              "knrify: converting file `prog.c'\n"
              "prog.c: 7: warning: declaration of stdarg not converted\n"
              "prog.c: 25: warning: definition of stdarg not converted\n");
    EXPECT_EQ(sandbox.read("prog.c"), after);
    EXPECT_EQ(sandbox.read("prog.sav"), before);
    EXPECT_EQ(build_and_run(sandbox), "18\n");
}

// What knrify cannot convert exactly it leaves as it was: a parameter type
// made by a macro, a header whose end is hidden by a one-line body, a name
// made by a macro, a declaration beside a call of the same function, a
// declaration made by a macro (the call before it must not be taken for it).
TEST(Knrify, RealCompilerRefusalsKeepTheProgramWorking) {
    const std::string before =
        "#include <stdio.h>\n"
        "#define DECLARE(n) extern int n(int)\n"
        "#define NAME triple\n"
        "#define WORD unsigned short\n"
        "int widen(WORD w)\n"
        "{\n"
        "    return w;\n"
        "}\n"
        "int twice(int x) { return (x) * 2; }\n"
        "int NAME(int x)\n"
        "{\n"
        "    return 3 * x;\n"
        "}\n"
        "int apply(int a)\n"
        "{\n"
        "    extern int triple(int); return triple(a) + twice(a);\n"
        "}\n"
        "DECLARE(twice);\n"
        "int main(void)\n"
        "{\n"
        "    printf(\"%d\\n\", apply(2) + widen(1));\n"
        "    return 0;\n"
        "}\n";
    const std::string after =
        with_edits(before, {
                               {"int apply(int a)\n", "int apply(a)\n     int a;\n"},
                               {"int main(void)", "int main()"},
                           });
    Sandbox sandbox;
    sandbox.write("prog.c", before);
    EXPECT_EQ(build_and_run(sandbox), "11\n");
    RunResult result = sandbox.run("knrify prog.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors,
              "knrify: compiling `prog.c'\n"
              "knrify: converting file `prog.c'\n"
              // The listing places the macro-named definition at its header,
              // not at its brace, and the scan for hidden definitions takes
              // it for one.
              "prog.c: 5: warning: `WORD' would be lost\n"
              "knrify: definition of function `widen' not converted\n"
              "prog.c: 9: warning: source too confusing\n"
              "knrify: definition of function `twice' not converted\n"
              "prog.c: 10: warning: found `NAME' but expected `triple'\n"
              "knrify: definition of function `triple' not converted\n"
              "prog.c: 16: warning: source too confusing\n"
              "knrify: declaration of function `triple' not converted\n"
              "prog.c: 18: warning: source too confusing\n"
              "knrify: declaration of function `twice' not converted\n");
    EXPECT_EQ(sandbox.read("prog.c"), after);
    EXPECT_EQ(build_and_run(sandbox), "11\n");
}

// What knrify must make of a program with the real compiler: the converted
// text, its messages, and what the program prints before and after.
struct RealCase {
    const char* title;
    std::string before;
    std::vector<std::pair<std::string, std::string>> edits;  // before -> after
    std::string errors;
    std::string prints;
};

TEST(Knrify, RealCompilerKeepsCallArgumentsAndListComments) {
    const std::string converting = "knrify: compiling `prog.c'\nknrify: converting file `prog.c'\n";
    const RealCase cases[] = {
        // The compiler lists the declaration made by the macro at its line,
        // where the call after it is all knrify finds: its argument stays.
        {"call beside a declaration made by a macro",
         "#include <stdio.h>\n"
         "#define DECL(n) extern int n(int)\n"
         "int g(int x)\n"
         "{\n"
         "    DECL(f); return f(x);\n"
         "}\n"
         "int f(int v)\n"
         "{\n"
         "    return v + 1;\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    printf(\"%d\\n\", g(41));\n"
         "    return 0;\n"
         "}\n",
         {
             {"int g(int x)\n", "int g(x)\n     int x;\n"},
             {"int f(int v)\n", "int f(v)\n     int v;\n"},
             {"int main(void)", "int main()"},
         },
         converting + "prog.c: 5: warning: source too confusing\n"
                      "knrify: declaration of function `f' not converted\n",
         "42\n"},
        // The comments of the lists stay inside the parentheses, after the
        // names in a definition, with the line breaks they stood between.
        {"comments in parameter lists",
         "#include <stdio.h>\n"
         "extern int f(int a /* count */, char *b /* name */);\n"
         "int\n"
         "f(int a,     /* how many */\n"
         "  char *b)   /* where */\n"
         "{\n"
         "    return a + (b != 0);\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    printf(\"%d\\n\", f(2, \"x\"));\n"
         "    return 0;\n"
         "}\n",
         {
             {"extern int f(int a /* count */, char *b /* name */);",
              "extern int f(      /* count */          /* name */);"},
             {"f(int a,     /* how many */\n"
              "  char *b)   /* where */\n",
              "f(a, b           /* how many */\n"
              "         )\n"
              "     int a;\n"
              "     char *b;   /* where */\n"},
             {"int main(void)", "int main()"},
         },
         converting,
         "3\n"},
        // The compiler's declarations hold each qualifier twice; a qualifier
        // a typedef name brings would be written beside the name.
        {"qualifiers",
         "#include <stdio.h>\n"
         "typedef const int cint;\n"
         "int f(const int a, const char *const s, volatile int v)\n"
         "{\n"
         "    return a + (s != 0) + v;\n"
         "}\n"
         "int g(cint c)\n"
         "{\n"
         "    return c;\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    printf(\"%d\\n\", f(1, \"x\", 2) + g(3));\n"
         "    return 0;\n"
         "}\n",
         {
             {"int f(const int a, const char *const s, volatile int v)\n",
              "int f(a, s, v)\n     const int a;\n     const char *const s;\n"
              "     volatile int v;\n"},
             {"int main(void)", "int main()"},
         },
         converting + "prog.c: 7: warning: `const' would be added\n"
                      "knrify: definition of function `g' not converted\n",
         "7\n"},
        // A line comment that names the function is no header: the header
        // before it is converted, the comment stays as it was.
        {"line comments",
         "#include <stdio.h>\n"
         "int f(int a); // see f(a) below\n"
         "int f(int a) // same as f(a)\n"
         "{\n"
         "    return a + 1; // it's f(a) + 1\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    printf(\"%d\\n\", f(2));\n"
         "    return 0;\n"
         "}\n",
         {
             {"int f(int a); // see", "int f(); // see"},
             {"int f(int a) // same as f(a)\n", "int f(a)\n     int a; // same as f(a)\n"},
             {"int main(void)", "int main()"},
         },
         converting,
         "3\n"},
        // An attribute that names a parameter needs the prototype.
        {"attributes",
         "#include <stdio.h>\n"
         "extern int first(int *p) __attribute__((nonnull));\n"
         "extern int other(int *p);\n"
         "__attribute__((nonnull)) int first(int *p)\n"
         "{\n"
         "    return *p;\n"
         "}\n"
         "int other(int *p)\n"
         "{\n"
         "    return *p + 1;\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    int v = 4;\n"
         "    printf(\"%d\\n\", first(&v) + other(&v));\n"
         "    return 0;\n"
         "}\n",
         {
             {"extern int other(int *p);", "extern int other();"},
             {"int other(int *p)\n", "int other(p)\n     int *p;\n"},
             {"int main(void)", "int main()"},
         },
         converting + "prog.c: 2: warning: `__attribute__' may need the prototype\n"
                      "knrify: declaration of function `first' not converted\n"
                      "prog.c: 4: warning: `__attribute__' may need the prototype\n"
                      "knrify: definition of function `first' not converted\n",
         "9\n"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("prog.c", c.before);
        EXPECT_EQ(build_and_run(sandbox), c.prints);
        RunResult result = sandbox.run("knrify prog.c");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(sandbox.read("prog.c"), with_edits(c.before, c.edits));
        EXPECT_EQ(build_and_run(sandbox), c.prints);
    }
}

}  // namespace
