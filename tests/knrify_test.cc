// knrify end to end: prototype declarations lose their parameter lists and
// prototype definitions become old-style ones, through the fake driver
// (tests/bin/fakecdrv, which writes the listing from <source>.listing) for
// exact control, and through the real compiler, whose result must still
// compile and behave as before.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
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
        "c.c:4: warning: definition of function `thrice' not converted: "
        "found `NAME' where its name should stand\n";
    const std::string refusals = "c.c:1: warning: declaration of stdarg not converted\n" +
                                 mismatch + "c.c:11: warning: definition of stdarg not converted\n";
    struct Case {
        const char* title;
        std::string command;
        std::string errors;
        std::string result;
    };
    const Case cases[] = {
        {"default indent", "knrify -p fakecdrv c.c",
         "knrify: compiling `c.c'\nknrify: converting file `c.c'\n"
         "c.c:1: warning: declaration of stdarg not converted\n" +
             mismatch + "c.c:11: warning: definition of stdarg not converted\n" +
             "knrify: 1 file converted: 1 definition, 1 declaration, 0 inserted; 2 refused\n",
         converted("     ")},
        // Each refusal with its place and reason; nothing of what succeeded.
        {"-q keeps only the refusals", "knrify -q -p fakecdrv c.c",
         "knrify: converting file `c.c'\n" + refusals, converted("     ")},
        {"-i with a tab", "knrify -i \"$(printf '\\t')\" -q -p fakecdrv c.c",
         "knrify: converting file `c.c'\n" + refusals, converted("\t")},
        {"-n changes nothing", "knrify -n -q -p fakecdrv c.c",
         "knrify: would convert file `c.c'\n" + refusals, source},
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
              "k.c:4: warning: declaration of function `f' not converted: what follows `f' "
              "there is not its parameter list as the compiler saw it (a call, or a type made "
              "by a macro)\n"
              "k.c:4: warning: `f' left as it is: its declaration here was not converted\n"
              "knrify: 0 files converted: 0 definitions, 0 declarations, 0 inserted; 1 refused\n");
    // The refused record holds back the function's other declaration too.
    EXPECT_EQ(sandbox.read("k.c"), before);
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
              "prog.c:7: warning: declaration of stdarg not converted\n"
              "prog.c:25: warning: definition of stdarg not converted\n"
              "knrify: 1 file converted: 4 definitions, 3 declarations, 0 inserted; 1 refused\n");
    EXPECT_EQ(sandbox.read("prog.c"), after);
    EXPECT_EQ(sandbox.read("prog.sav"), before);
    EXPECT_EQ(build_and_run(sandbox), "18\n");
}

// A system compiler that compiles C23 by default (GCC 15, where "()" means
// "(void)") does not decide what knrify may write: its check compiles with
// an older standard, so the emptied declarations and old-style definitions
// go in as under gcc 12's defaults, and the result builds with that
// standard.
TEST(Knrify, RealCompilerOfC23ChecksTheOldStyleItWrites) {
    const std::string before =
        "#include <stdio.h>\n"
        "int scale(int x, long by);\n"
        "int scale(int x, long by) { return (int) (x * by); }\n"
        "int main(void) { printf(\"%d\\n\", scale(3, 4L)); return 0; }\n";
    std::vector<std::string> texts;
    for (const char* compiler : {"cc", "gcc15-cc"}) {
        SCOPED_TRACE(compiler);
        Sandbox sandbox;
        sandbox.write("prog.c", before);
        RunResult result = sandbox.run(std::string("CDRV_CC=") + compiler + " knrify -N prog.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_NE(result.errors.find("; 0 refused"), std::string::npos) << result.errors;
        texts.push_back(sandbox.read("prog.c"));
        RunResult built = sandbox.run("cc -std=gnu17 -o prog prog.c && ./prog");
        EXPECT_EQ(built.output, "12\n") << built.errors;
    }
    EXPECT_NE(texts[0].find("int scale();"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], texts[0]);
}

// What knrify cannot convert exactly it leaves as it was: a name made by a
// macro, a declaration beside a call of the same function, a declaration
// made by a macro (the call before it must not be taken for it); each
// refusal says why in one message. A function whose call relies on its
// prototype (an int for an unsigned short) keeps it, and a one-line
// definition whose body holds parentheses converts.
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
        "DECLARE(triple);\n"
        "int main(void)\n"
        "{\n"
        "    printf(\"%d\\n\", apply(2) + widen(1));\n"
        "    return 0;\n"
        "}\n";
    const std::string after =
        with_edits(before, {
                               {"int twice(int x) {", "int twice(x)\n     int x;\n {"},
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
              "prog.c:21: warning: `widen' keeps its prototype: this call passes an argument "
              "its prototype converts\n"
              "prog.c:10: warning: definition of function `triple' not converted: found `NAME' "
              "where its name should stand\n"
              "prog.c:16: warning: declaration of function `triple' not converted: `triple' "
              "followed by a list does not stand exactly once on its line\n"
              "prog.c:18: warning: declaration of function `triple' not converted: `triple' "
              "followed by a list does not stand exactly once on its line\n"
              "knrify: 1 file converted: 3 definitions, 0 declarations, 0 inserted; 3 refused\n");
    EXPECT_EQ(sandbox.read("prog.c"), after);
    EXPECT_EQ(build_and_run(sandbox), "11\n");
}

// What knrify must make of a program with the real compiler: the converted
// text, its messages, and what the program prints before and after.
struct RealCase {
    const char* title;
    const char* options;  // knrify's options before the file name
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
        {"call beside a declaration made by a macro", "",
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
             {"int main(void)", "int main()"},
         },
         // The refused declaration holds back the definition of f.
         converting + "prog.c:5: warning: declaration of function `f' not converted: what "
                      "follows `f' there is not its parameter list as the compiler saw it (a "
                      "call, or a type made by a macro)\n"
                      "prog.c:5: warning: `f' left as it is: its declaration here was not "
                      "converted\n"
                      "knrify: 1 file converted: 2 definitions, 0 declarations, 0 inserted; 1 "
                      "refused\n",
         "42\n"},
        // The comments of the lists stay inside the parentheses, after the
        // names in a definition, with the line breaks they stood between.
        {"comments in parameter lists", "",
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
         converting + "knrify: 1 file converted: 2 definitions, 1 declaration, 0 inserted; 0 refused\n",
         "3\n"},
        // The compiler's declarations hold each qualifier twice; a qualifier
        // a typedef name brings would be written beside the name.
        {"qualifiers, as the compiler lists them", "--listing-types",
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
         converting + "prog.c:7: warning: definition of function `g' not converted: `const' "
                      "would be added\n"
                      "knrify: 1 file converted: 2 definitions, 0 declarations, 0 inserted; 1 "
                      "refused\n",
         "7\n"},
        // From the source's texts, a typedef name's qualifier is not
        // written twice.
        {"qualifiers, as the source writes them", "",
         "#include <stdio.h>\n"
         "typedef const int cint;\n"
         "int g(cint c, unsigned long n)\n"
         "{\n"
         "    return c + (int)n;\n"
         "}\n"
         "int main(void)\n"
         "{\n"
         "    printf(\"%d\\n\", g(3, 4UL));\n"
         "    return 0;\n"
         "}\n",
         {
             {"int g(cint c, unsigned long n)\n",
              "int g(c, n)\n     cint c;\n     unsigned long n;\n"},
             {"int main(void)", "int main()"},
         },
         converting + "knrify: 1 file converted: 2 definitions, 0 declarations, 0 inserted; 0 refused\n",
         "7\n"},
        // A line comment that names the function is no header: the header
        // before it is converted, the comment stays as it was.
        {"line comments", "",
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
         converting + "knrify: 1 file converted: 2 definitions, 1 declaration, 0 inserted; 0 refused\n",
         "3\n"},
        // An attribute that names a parameter needs the prototype.
        {"attributes", "",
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
         converting + "prog.c:2: warning: declaration of function `first' not converted: "
                      "`__attribute__' may need the prototype\n"
                      "prog.c:4: warning: definition of function `first' not converted: "
                      "`__attribute__' may need the prototype\n"
                      "knrify: 1 file converted: 2 definitions, 1 declaration, 0 inserted; 2 "
                      "refused\n",
         "9\n"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("prog.c", c.before);
        EXPECT_EQ(build_and_run(sandbox), c.prints);
        RunResult result = sandbox.run(std::string("knrify ") + c.options + " prog.c");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(sandbox.read("prog.c"), with_edits(c.before, c.edits));
        EXPECT_EQ(build_and_run(sandbox), c.prints);
    }
}

// The assembly gcc makes of prog.c at -O2, with __LINE__ fixed so that moved
// lines do not count, and without the settings of %eax that count the vector
// registers for a callee without a prototype.
std::string assembly(const Sandbox& sandbox) {
    RunResult result = sandbox.run(
        "gcc -O2 -g0 -S -w -D__LINE__=0 -Wno-builtin-macro-redefined -o prog.s prog.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    static const std::regex al_setup("\t(movl\t\\$[0-8], %eax|xorl\t%eax, %eax)");
    std::istringstream lines(sandbox.read("prog.s"));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!std::regex_match(line, al_setup)) kept += line + "\n";
    return kept;
}

// Converts prog.c with knrify and expects the converted text and messages;
// the program must print the same, and compile to the same code, after.
void expect_same_meaning(const std::string& before,
                         const std::vector<std::pair<std::string, std::string>>& edits,
                         const std::string& errors, const std::string& prints) {
    Sandbox sandbox;
    sandbox.write("prog.c", before);
    EXPECT_EQ(build_and_run(sandbox), prints);
    std::string code = assembly(sandbox);
    RunResult result = sandbox.run("knrify prog.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, errors);
    EXPECT_EQ(sandbox.read("prog.c"), with_edits(before, edits));
    RunResult built = sandbox.run("cc -w -o prog prog.c && ./prog");
    EXPECT_EQ(built.output, prints);
    EXPECT_EQ(assembly(sandbox), code);
}

// The declarations under a converted header are the author's parameter
// texts: type words in their order, macros, array brackets and typedef
// names kept; function pointers lose their inner lists. Definitions on one
// line, and bodies that start with a call, convert. (A call through a
// function pointer parameter, which loses its prototype, would take its
// %al setting and so other registers: pick only compares them.)
TEST(Knrify, RealCompilerKeepsTheAuthorsSpelling) {
    const std::string before =
        "#include <stdio.h>\n"
        "#include <string.h>\n"
        "#define ZCONST const\n"
        "typedef int (*compare_fn)(const void *, const void *);\n"
        "static int helper(int a, int b) { return a - b; }\n"
        "static int f(void) { return 7; }\n"
        "int use(void) { helper(1, 2); return f(); }\n"
        "int h(int a)\n"
        "{ return f() + a; }\n"
        "unsigned long copy(char *dst, ZCONST char *src, unsigned long n)\n"
        "{\n"
        "    memcpy(dst, src, n);\n"
        "    return n;\n"
        "}\n"
        "int count(int argc, char *argv[], long c, unsigned u)\n"
        "{\n"
        "    return argc + (argv != 0) + (int)c + (int)u;\n"
        "}\n"
        "static int cmp_int(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }\n"
        "int pick(int (*cmp)(const void *, const void *), compare_fn other)\n"
        "{\n"
        "    return (cmp == other) + 8;\n"
        "}\n"
        "int main(void)\n"
        "{\n"
        "    char buf[8];\n"
        "    char *args[] = {\"a\", 0};\n"
        "    printf(\"%d %d %lu %d %d\\n\", use(), h(1), copy(buf, \"abc\", 4UL),\n"
        "           count(1, args, 2L, 3U), pick(cmp_int, cmp_int));\n"
        "    return 0;\n"
        "}\n";
    expect_same_meaning(
        before,
        {
            {"static int helper(int a, int b) {",
             "static int helper(a, b)\n     int a;\n     int b;\n {"},
            {"static int f(void) {", "static int f()\n {"},
            {"int use(void) {", "int use()\n {"},
            {"int h(int a)\n", "int h(a)\n     int a;\n"},
            {"unsigned long copy(char *dst, ZCONST char *src, unsigned long n)\n",
             "unsigned long copy(dst, src, n)\n     char *dst;\n     ZCONST char *src;\n"
             "     unsigned long n;\n"},
            {"int count(int argc, char *argv[], long c, unsigned u)\n",
             "int count(argc, argv, c, u)\n     int argc;\n     char *argv[];\n     long c;\n"
             "     unsigned u;\n"},
            {"static int cmp_int(const void *a, const void *b) {",
             "static int cmp_int(a, b)\n     const void *a;\n     const void *b;\n {"},
            {"int pick(int (*cmp)(const void *, const void *), compare_fn other)\n",
             "int pick(cmp, other)\n     int (*cmp)();\n     compare_fn other;\n"},
            {"int main(void)", "int main()"},
        },
        "knrify: compiling `prog.c'\nknrify: converting file `prog.c'\n"
        "knrify: 1 file converted: 9 definitions, 0 declarations, 0 inserted; 0 refused\n",
        "7 8 4 7 9\n");
}

// A function whose calls rely on its prototype (an int passed for a
// double, as a JSON library's own tests do), or whose parameters the
// default promotions would change (short, float), keeps its prototype; the
// rest converts without changing the code the compiler makes.
TEST(Knrify, RealCompilerKeepsThePrototypesCallsRelyOn) {
    const std::string before =
        "#include <stdio.h>\n"
        "struct obj { double age; };\n"
        "int set_number(struct obj *o, const char *key, double value);\n"
        "int set_number(struct obj *o, const char *key, double value)\n"
        "{\n"
        "    if (key[0] != 'a') return 0;\n"
        "    o->age = value;\n"
        "    return 1;\n"
        "}\n"
        "long scale(long n, int k)\n"
        "{\n"
        "    return n * k;\n"
        "}\n"
        "typedef short word;\n"
        "int narrow(word s, float f)\n"
        "{\n"
        "    return s + (int)f;\n"
        "}\n"
        "int unused(unsigned char c)\n"
        "{\n"
        "    return c;\n"
        "}\n"
        "int never_called(float x)\n"
        "{\n"
        "    return x > 0;\n"
        "}\n"
        "int main(void)\n"
        "{\n"
        "    struct obj obj;\n"
        "    set_number(&obj, \"age\", 25);\n"
        "    printf(\"%g %ld %d %d\\n\", obj.age, scale(3L, 2), narrow(1, 2.5f), unused(4));\n"
        "    return 0;\n"
        "}\n";
    const std::string relies = "' keeps its prototype: this call passes an argument its "
                               "prototype converts\n";
    expect_same_meaning(
        before,
        {
            {"long scale(long n, int k)\n", "long scale(n, k)\n     long n;\n     int k;\n"},
            {"int main(void)", "int main()"},
        },
        "knrify: compiling `prog.c'\nknrify: converting file `prog.c'\n"
        "prog.c:30: warning: `set_number" + relies + "prog.c:31: warning: `narrow" + relies +
            "prog.c:31: warning: `unused" + relies +
            "prog.c:24: warning: `never_called' keeps its prototype: without it, its parameter "
            "`float x' would receive its argument promoted\n"
            "knrify: 1 file converted: 2 definitions, 0 declarations, 0 inserted; 0 refused\n",
        "25 6 3 4\n");
}

}  // namespace
