// What ansify writes compiles where today's compilers stop old code: with
// the errors GCC 14 makes of implicit declarations, implicit int,
// int-conversions and incompatible pointers, and under C23 (clang's, where
// it is installed), with the program's output unchanged. Through cdrv and
// the system compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// Runs the real compiler driver with the built library listing.
const std::string cdrv_prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

const std::string gcc14_errors =
    "-Werror=implicit-function-declaration -Werror=implicit-int "
    "-Werror=int-conversion -Werror=incompatible-pointer-types";

// The C23 compiler the tests use when it is installed: clang 16 is the
// first of Debian's to read "()" as "(void)" in calls and assignments.
const char c23_compiler[] = "clang-16";

struct ModernCase {
    const char* title;
    std::vector<File> files;  // the project; its .c files are ansify's operands
    std::string options;      // of ansify, besides -q -N
    // Texts each file must hold afterwards.
    std::vector<std::pair<std::string, std::string>> expected;
    bool return_type = false;  // compile with -Werror=return-type as well
    bool c23 = true;           // the result compiles under C23
};

std::string c_files(const ModernCase& c) {
    std::string names;
    for (const File& f : c.files)
        if (f.name.ends_with(".c")) names += " " + f.name;
    return names;
}

void run_cases(const std::vector<ModernCase>& cases) {
    bool have_c23 = Sandbox().run(std::string("command -v ") + c23_compiler).status == 0;
    for (const ModernCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const File& file : c.files) sandbox.write(file.name, file.content);
        std::string sources = c_files(c);
        std::string errors = gcc14_errors + (c.return_type ? " -Werror=return-type" : "");
        RunResult built = sandbox.run("cc -std=gnu89 -w -o before" + sources + " -lm && ./before");
        ASSERT_EQ(built.status, 0) << built.errors;
        // Each project shows something GCC 14 or C23 stops at.
        std::string c23_check = std::string(c23_compiler) + " -std=c2x -fsyntax-only" + sources;
        EXPECT_TRUE(sandbox.run("cc -fsyntax-only " + errors + sources).status != 0 ||
                    (have_c23 && sandbox.run(c23_check).status != 0));
        RunResult converted = sandbox.run(cdrv_prefix + "ansify -q -N " + c.options + sources);
        EXPECT_EQ(converted.status, 0) << converted.errors;
        for (const auto& [name, text] : c.expected)
            EXPECT_NE(sandbox.read(name).find(text), std::string::npos)
                << name << " lacks: " << text << "\n" << sandbox.read(name);
        RunResult after = sandbox.run("cc " + errors + " -o after" + sources + " -lm && ./after");
        EXPECT_EQ(after.status, 0) << after.errors;
        EXPECT_EQ(after.output, built.output);
        if (!have_c23 || !c.c23) continue;
        RunResult c23 = sandbox.run(c23_check);
        EXPECT_EQ(c23.status, 0) << c23.errors;
    }
}

// Functions that return nothing and were int only by default become void,
// with every declaration; the signal handlers among them then match what
// signal wants. A function whose value is used, and main, stay int.
const ModernCase void_returns = {
    "functions that return nothing",
    {{"sig.c",
      "#include <signal.h>\n"
      "#include <stdio.h>\n"
      "\n"
      "extern onintr(), oops();\n"
      "static int total;\n"
      "\n"
      "onintr(sig)\n"
      "    int sig;\n"
      "{\n"
      "    printf(\"signal %d\\n\", sig);\n"
      "}\n"
      "\n"
      "oops(sig)\n"
      "{\n"
      "    if (sig == 0)\n"
      "        return;\n"
      "    printf(\"oops %d\\n\", sig);\n"
      "}\n"
      "\n"
      "report()\n"
      "{\n"
      "    printf(\"total %d\\n\", total);\n"
      "    return;\n"
      "}\n"
      "\n"
      "add(n)\n"
      "    int n;\n"
      "{\n"
      "    total += n;\n"
      "    return total;\n"
      "}\n"
      "\n"
      "setup()\n"
      "{\n"
      "    signal(SIGINT, onintr);\n"
      "    signal(SIGTERM, oops);\n"
      "}\n"},
     {"main.c",
      "#include <stdio.h>\n"
      "\n"
      "extern report();\n"
      "int onintr(), oops();\n"
      "\n"
      "main()\n"
      "{\n"
      "    setup();\n"
      "    add(3);\n"
      "    printf(\"%d\\n\", add(4));\n"
      "    onintr(2);\n"
      "    oops(0);\n"
      "    oops(15);\n"
      "    report();\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"sig.c", "extern void onintr(int sig), oops(int sig);\n"},
     {"sig.c", "void onintr(int sig)\n"},
     {"sig.c", "void oops(int sig)\n"},
     {"sig.c", "void report(void)\n"},
     {"sig.c", "int add(int n)\n"},
     {"sig.c", "void setup(void)\n"},
     {"main.c", "extern void report(void);\n"},
     {"main.c", "void onintr(int sig), oops(int sig);\n"},
     {"main.c", "extern void setup (void);"},
     {"main.c", "int main(void)\n"}},
    true,
};

// Variables and parameters declared without a type get int, and so do the
// declarations ansify rewrites.
const ModernCase implicit_int = {
    "implicit int",
    {{"count.c",
      "#include <stdio.h>\n"
      "extern tally();\n"
      "static count;\n"
      "static const limit = 5;\n"
      "\n"
      "tally(s, step)\n"
      "    char *s;\n"
      "    register step;\n"
      "{\n"
      "    register i, n = 0;\n"
      "    for (i = 0; s[i] && i < limit; i += step)\n"
      "        n++;\n"
      "    count += n;\n"
      "    return n;\n"
      "}\n"
      "\n"
      "main()\n"
      "{\n"
      "    auto total = tally(\"abc\", 1) + tally(\"defghij\", 2);\n"
      "    printf(\"%d %d\\n\", total, count);\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"count.c", "extern int tally(char *s, int step);\n"},
     {"count.c", "static int count;\n"},
     {"count.c", "static const int limit = 5;\n"},
     {"count.c", "int tally(char *s, register int step)\n"},
     {"count.c", "    register int i, n = 0;\n"},
     {"count.c", "    auto int total = "}},
};

// A list nothing supplies is written empty, as the author wrote it, never
// as the listing's comment: the function returned takes no parameters, and
// the call through the pointer passes one. Under C23 the empty list means
// no parameters, so that call does not compile either way.
const ModernCase unknown_lists = {
    "unknown parameter lists",
    {{"pick.c",
      "#include <stdio.h>\n"
      "double zero() { return 0; }\n"
      "double (*pick(n))()\n"
      "    int n;\n"
      "{\n"
      "    return zero;\n"
      "}\n"
      "main() { printf(\"%g\\n\", pick(1)(3.0)); return 0; }\n"}},
    "-g --listing-types",
    {{"pick.c", "double (*pick(int n))()\n"}},
    false,
    false,
};

// Pointers to functions declared with "()" get the parameter types of the
// functions stored in them: assigned, used as initialisers, passed.
const ModernCase function_pointers = {
    "pointers to functions",
    {{"fp.c",
      "#include <stdio.h>\n"
      "#include <math.h>\n"
      "\n"
      "struct op { const char *name; double (*fn)(); };\n"
      "\n"
      "double half(x) double x; { return x / 2; }\n"
      "double twice(x) double x; { return x * 2; }\n"
      "int cmp(a, b) char *a, *b; { return *a - *b; }\n"
      "\n"
      "static double (*fun)();\n"
      "\n"
      "double apply(double (*f)(), double x) { return f(x); }\n"
      "\n"
      "struct op ops[] = { { \"half\", half }, { \"sqrt\", sqrt } };\n"
      "\n"
      "int main()\n"
      "{\n"
      "    int (*c)() = cmp;\n"
      "    int i;\n"
      "    fun = twice;\n"
      "    printf(\"%g %g\\n\", fun(3.0), apply(half, 5.0));\n"
      "    for (i = 0; i < 2; i++)\n"
      "        printf(\"%s %g\\n\", ops[i].name, ops[i].fn(16.0));\n"
      "    printf(\"%d %d\\n\", c(\"b\", \"a\"), c(\"a\", \"c\"));\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"fp.c", "struct op { const char *name; double (*fn)(double); };\n"},
     {"fp.c", "static double (*fun)(double);\n"},
     {"fp.c", "double apply(double (*f)(double), double x)"},
     {"fp.c", "    int (*c)(char *, char *) = cmp;\n"}},
};

// Functions that differ only in a parameter kept in a register, and one
// whose return type is a macro of a storage class, agree on a pointer's
// list; locals after such a macro get their int.
const ModernCase storage_classes = {
    "storage classes and their macros",
    {{"reg.c",
      "#include <stdio.h>\n"
      "#define LOCAL static\n"
      "#define reg register\n"
      "int (*op)();\n"
      "int inc(n) register int n; { return n + 1; }\n"
      "int dec(n) int n; { return n - 1; }\n"
      "LOCAL twice(n) int n; { reg k; k = 2 * n; return k; }\n"
      "int main() { op = inc; printf(\"%d \", op(1)); op = dec;\n"
      "    printf(\"%d %d\\n\", op(1), twice(3)); return 0; }\n"}},
    "-g",
    {{"reg.c", "int (*op)(int);\n"},
     {"reg.c", "LOCAL int twice(int n) { reg int k;"}},
};

// A typedef of a pointer to functions gets the parameter types of the
// functions stored in variables, members and parameters of its type.
const ModernCase pointer_typedefs = {
    "typedefs of pointers to functions",
    {{"say.c",
      "#include <stdio.h>\n"
      "typedef int (*handler_t)();\n"
      "struct entry { char *name; handler_t run; };\n"
      "int shout(s) char *s; { return printf(\"%s!\\n\", s); }\n"
      "int whisper(s) char *s; { return printf(\"%s.\\n\", s); }\n"
      "static handler_t current = shout;\n"
      "int call(h, s) handler_t h; char *s; { return h(s); }\n"
      "struct entry table[] = { { \"a\", shout }, { \"b\", whisper } };\n"
      "int main()\n"
      "{\n"
      "    int i;\n"
      "    current(\"hi\");\n"
      "    for (i = 0; i < 2; i++)\n"
      "        table[i].run(table[i].name);\n"
      "    call(whisper, \"bye\");\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"say.c", "typedef int (*handler_t)(char *);\n"},
     {"say.c", "int call(handler_t h, char *s)"}},
};

// The body of best(v, n, cmp): the word of v that cmp ranks highest.
const std::string best_body =
    "{\n"
    "    char *b = v[0];\n"
    "    int i;\n"
    "    for (i = 1; i < n; i++)\n"
    "        if (cmp(v[i], b)) b = v[i];\n"
    "    return b;\n"
    "}\n";

// A pointer among an old-style definition's parameter declarations, and
// the pointer such a definition returns, get the types of the functions
// passed to it from another file and returned, in the new header and in
// the declarations of the other file.
const ModernCase pointers_of_old_definitions = {
    "pointers of old-style definitions",
    {{"pick.c",
      "#include <string.h>\n"
      "int bigger(a, b) char *a, *b; { return strcmp(a, b) > 0; }\n"
      "int longer(a, b) char *a, *b; { return strlen(a) > strlen(b); }\n"
      "\n"
      "char *best(v, n, cmp)\n"
      "    char **v;\n"
      "    int n;\n"
      "    int (*cmp)();   /* the order */\n" +
         best_body +
      "\n"
      "int (*order(k))()\n"
      "    int k;\n"
      "{\n"
      "    return k ? longer : bigger;\n"
      "}\n"},
     {"main.c",
      "#include <stdio.h>\n"
      "extern char *best();\n"
      "extern int (*order())();\n"
      "extern int bigger();\n"
      "int main()\n"
      "{\n"
      "    static char *words[] = { \"pear\", \"fig\", \"banana\" };\n"
      "    printf(\"%s\\n\", best(words, 3, bigger));\n"
      "    printf(\"%s\\n\", best(words, 3, order(1)));\n"
      "    printf(\"%d\\n\", order(0)(\"b\", \"a\"));\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"pick.c", "char *best(char **v,\n           int n,\n           int (*cmp)(char *, char *)) /* the order */\n"},
     {"pick.c", "int (*order(int k))(char *, char *)\n"},
     {"main.c", "extern char *best(char **v, int n, int (*cmp)(char *, char *));\n"},
     {"main.c", "extern int (*order(int k))(char *, char *);\n"}},
};

// A typedef, a structure member and the declaration of an old-style
// definition in a header get the types of the functions the sources that
// include it store there and pass.
const ModernCase pointers_in_a_header = {
    "pointers to functions declared in a header",
    {{"defs.h",
      "typedef int (*handler_t)();\n"
      "struct node { char *name; struct node *(*f_fcn)(); };\n"
      "extern char *best();\n"
      "extern struct node *first(), *second();\n"},
     {"pick.c",
      "#include <string.h>\n"
      "#include \"defs.h\"\n"
      "int bigger(a, b) char *a, *b; { return strcmp(a, b) > 0; }\n"
      "char *best(v, n, cmp)\n"
      "    char **v;\n"
      "    int n;\n"
      "    int (*cmp)();\n" +
         best_body +
      "struct node *first(n) struct node *n; { return n; }\n"
      "struct node *second(n) struct node *n; { return n; }\n"},
     {"main.c",
      "#include <stdio.h>\n"
      "#include \"defs.h\"\n"
      "extern int bigger();\n"
      "int shout(s) char *s; { return printf(\"%s!\\n\", s); }\n"
      "handler_t h = shout;\n"
      "struct node one = { \"one\", first };\n"
      "int main()\n"
      "{\n"
      "    static char *words[] = { \"pear\", \"fig\", \"banana\" };\n"
      "    one.f_fcn = second;\n"
      "    h(best(words, 3, bigger));\n"
      "    printf(\"%s\\n\", one.f_fcn(&one)->name);\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"defs.h", "typedef int (*handler_t)(char *);\n"},
     {"defs.h", "struct node { char *name; struct node *(*f_fcn)(struct node *); };\n"},
     {"defs.h", "extern char *best(char **v, int n, int (*cmp)(char *, char *));\n"},
     {"pick.c", "char *best(char **v, int n, int (*cmp)(char *, char *))\n"}},
};

// An old-style definition that cannot be converted keeps its pointer's
// empty list, while the list its listing was given stays out of the
// check's way: the rest of its file converts.
// Signal handlers written without their parameter get the int that
// signal() and sa_handler want, once they return nothing.
const ModernCase signal_handlers = {
    "signal handlers without their parameter",
    {{"sig.c",
      "#define _POSIX_C_SOURCE 200809L\n"
      "#include <stdio.h>\n"
      "#include <signal.h>\n"
      "static caught;\n"
      "onintr() { caught++; }\n"
      "onterm() { caught += 10; }\n"
      "int main()\n"
      "{\n"
      "    struct sigaction sa;\n"
      "    signal(SIGINT, onintr);\n"
      "    sa.sa_handler = onterm;\n"
      "    sigemptyset(&sa.sa_mask);\n"
      "    sa.sa_flags = 0;\n"
      "    sigaction(SIGTERM, &sa, 0);\n"
      "    raise(SIGINT);\n"
      "    raise(SIGTERM);\n"
      "    printf(\"%d\\n\", caught);\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"sig.c", "void onintr(int sig) { caught++; }\n"},
     {"sig.c", "void onterm(int sig) { caught += 10; }\n"}},
};

// A file whose first definition stands inside #ifdef ... #else gets its
// block of declarations before the conditional, where every branch sees
// it; a one-line definition with a cast in its body converts.
const ModernCase first_definition_in_a_conditional = {
    "the first definition inside a conditional",
    {{"u1.c",
      "#include <stdio.h>\n"
      "#ifdef WIDE\n"
      "long twice(n) long n; { return 2 * n; }\n"
      "#else\n"
      "int twice(n) int n; { return 2 * n; }\n"
      "#endif\n"
      "int main() { printf(\"%d %d\\n\", (int) twice(3), (int) strlen(\"abc\")); exit(0); }\n"}},
    "-g",
    {{"u1.c", "extern void exit (int);\n\n#ifdef WIDE\n"},
     {"u1.c", "int twice(int n) { return 2 * n; }\n"},
     {"u1.c", "int main(void) { printf("}},
};

// A function whose body opens a brace in each branch of a conditional
// still becomes void when it returns nothing: the first branch's brace
// stands for the others'.
const ModernCase braces_in_branches = {
    "braces opened in each branch of a conditional",
    {{"z.c",
      "#include <stdio.h>\n"
      "int level = 1;\n"
      "compress(n) int n;\n"
      "{\n"
      "#ifdef FAST\n"
      "    if (n > 0 && level) {\n"
      "#else\n"
      "    if (n > 0) {\n"
      "#endif\n"
      "        printf(\"%d\\n\", n);\n"
      "        return;\n"
      "    }\n"
      "    printf(\"none\\n\");\n"
      "}\n"
      "int main() { compress(3); compress(0); return 0; }\n"}},
    "-g",
    {{"z.c", "void compress(int n)\n"}},
    true,
};

// A function that returns nothing and takes a bool, a macro of a system
// header, becomes void as one taking an int does: its parameters are
// written as the compiler lists them.
const ModernCase bool_parameter = {
    "a bool parameter",
    {{"b.c",
      "#include <stdio.h>\n"
      "#include <stdbool.h>\n"
      "show(flag) bool flag;\n"
      "{\n"
      "    if (!flag) return;\n"
      "    printf(\"yes\\n\");\n"
      "}\n"
      "int main() { show(true); show(false); return 0; }\n"}},
    "-g",
    {{"b.c", "void show(_Bool flag)\n"}},
    true,
};

// A function the run makes void that the check then holds back (a call
// passes it too many arguments) keeps an int written out, not an implicit
// one, which GCC 14 rejects.
const ModernCase held_void_function = {
    "a function made void and held back",
    {{"show.c",
      "#include <stdio.h>\n"
      "static total;\n"
      "show(n) int n; { printf(\"%d\\n\", n); total += n; }\n"
      "int main() { show(2); show(3, 4); printf(\"%d\\n\", total); return 0; }\n"}},
    "-g",
    {{"show.c", "static int total;\n"}, {"show.c", "int show(n) int n; {"}},
    false,
    false,
};

const ModernCase definition_left_old_style = {
    "a definition left old-style",
    {{"pick.c",
      "#include <string.h>\n"
      "static count;\n"
      "int bigger(a, b) char *a, *b; { count++; return strcmp(a, b) > 0; }\n"
      "\n"
      "char *best(v, n, cmp)\n"
      "    char **v;\n"
      "#ifdef WIDE\n"
      "    long n;\n"
      "#else\n"
      "    int n;\n"
      "#endif\n"
      "    int (*cmp)();\n" +
         best_body},
     {"main.c",
      "#include <stdio.h>\n"
      "extern char *best();\n"
      "extern int bigger();\n"
      "int main()\n"
      "{\n"
      "    static char *words[] = { \"pear\", \"fig\", \"banana\" };\n"
      "    printf(\"%s\\n\", best(words, 3, bigger));\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"pick.c", "static int count;\n"},
     {"pick.c", "int bigger(char *a, char *b)"},
     {"pick.c", "    int (*cmp)();\n"},
     {"main.c", "extern int bigger(char *a, char *b);\n"}},
    false,
    false,
};

// A file whose functions have their prototypes already still gets its
// pointers' lists and its variables' int.
const ModernCase nothing_else_to_convert = {
    "a file with nothing else to convert",
    {{"half.c",
      "#include <stdio.h>\n"
      "static count;\n"
      "double half(double x) { count++; return x / 2; }\n"
      "double (*fp)();\n"
      "int main(void)\n"
      "{\n"
      "    fp = half;\n"
      "    printf(\"%g %d\\n\", fp(4.0), count);\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"half.c", "static int count;\n"}, {"half.c", "double (*fp)(double);\n"}},
};

const std::vector<ModernCase> converted_projects = {
    void_returns,         implicit_int,           function_pointers,    storage_classes,
    pointer_typedefs,     pointers_of_old_definitions, pointers_in_a_header,
    nothing_else_to_convert, unknown_lists,       definition_left_old_style,
    held_void_function,   signal_handlers,        first_definition_in_a_conditional,
    braces_in_branches,   bool_parameter};

TEST(ModernC, ConvertedProjectsCompileWhereOldCodeStops) { run_cases(converted_projects); }

// A system compiler that rejects old code by default, as GCC 14 does, or
// that compiles C23 by default as well, as GCC 15 does, converts each
// project as the system compiler here does; the result compiles under it.
TEST(ModernC, CompilersThatRejectOldCodeConvertTheSame) {
    const char* const stand_ins[] = {"gcc14-cc", "gcc15-cc"};
    for (const ModernCase& c : converted_projects) {
        SCOPED_TRACE(c.title);
        std::string sources = c_files(c);
        auto convert = [&](const std::string& compiler) {
            Sandbox sandbox;
            for (const File& file : c.files) sandbox.write(file.name, file.content);
            RunResult converted = sandbox.run("CDRV_CC=" + compiler + " " + cdrv_prefix +
                                              "ansify -q -N " + c.options + sources);
            EXPECT_EQ(converted.status, 0) << compiler << "\n" << converted.errors;
            std::vector<std::string> texts;
            for (const File& file : c.files) texts.push_back(sandbox.read(file.name));
            RunResult built = sandbox.run(compiler + " -o after" + sources + " -lm");
            EXPECT_EQ(built.status, 0) << compiler << "\n" << built.errors;
            return texts;
        };
        std::vector<std::string> expected = convert("cc");
        for (const char* compiler : stand_ins) EXPECT_EQ(convert(compiler), expected) << compiler;
    }
}

// A pointer, or a typedef of one, that holds functions of two lists, or
// whose calls do not fit the list its functions have, keeps its empty one,
// and the run says why.
TEST(ModernC, PointerListsThatDoNotFitStayEmpty) {
    const struct {
        const char* title;
        const char* source;
        const char* kept;  // the declaration that stays
        const char* note;
    } cases[] = {
        {"two lists stored",
         "#include <stdlib.h>\n"
         "int first(a, b) char *a, *b; { return *a - *b; }\n"
         "int (*pick)();\n"
         "int main() { pick = first; pick = abs; return pick(0); }\n",
         "int (*pick)();\n",
         "a.c:3: note: `pick' keeps its empty parameter list: `first' and `abs' disagree\n"},
        {"a pointer stored in one whose lists disagree",
         "int first(a, b) char *a, *b; { return *a - *b; }\n"
         "int second(n) int n; { return n; }\n"
         "int (*pick)();\n"
         "int (*other)();\n"
         "int main()\n"
         "{\n"
         "    pick = first;\n"
         "    other = pick;\n"
         "    other = second;\n"
         "    return other(1);\n"
         "}\n",
         "int (*pick)();\n",
         "a.c:4: note: `other' keeps its empty parameter list: `pick' and `second' disagree\n"
         "a.c:3: note: `pick' keeps its empty parameter list: `other', stored in or from it, "
         "keeps its own\n"},
        {"two lists stored through a typedef",
         "int first(a, b) char *a, *b; { return *a - *b; }\n"
         "int second(n) int n; { return n; }\n"
         "typedef int (*pick_t)();\n"
         "struct s { pick_t f; } one = { first };\n"
         "int main() { pick_t g = second; return one.f(\"a\", \"b\") + g(0); }\n",
         "typedef int (*pick_t)();\n",
         "a.c:3: note: `pick_t' keeps its empty parameter list: `first' and `second' disagree\n"},
        {"two lists passed to an old-style definition's parameter",
         "int first(a, b) char *a, *b; { return *a - *b; }\n"
         "int second(n) int n; { return n; }\n"
         "int use(f)\n"
         "  int (*f)();\n"
         "{ return f(\"a\", \"b\"); }\n"
         "int main() { return use(first) + use(second); }\n",
         "use(int (*f)())\n",
         "a.c:4: note: `f' keeps its empty parameter list: `first' and `second' disagree\n"},
        {"a call through a typedef's variable with the wrong argument",
         "int first(s) char *s; { return *s; }\n"
         "typedef int (*pick_t)();\n"
         "pick_t g = first;\n"
         "int main() { int *p = 0; char *q = p;\n"
         "  return g(3); }\n",
         "typedef int (*pick_t)();\n",
         "a.c:2: note: `pick_t' keeps its empty parameter list: line 5 does not compile with "
         "(char *)\n"},
        {"a call through a typedef's variable without arguments",
         "int first(s) char *s; { return *s; }\n"
         "typedef int (*pick_t)();\n"
         "pick_t g = first;\n"
         "int main() { int *p = 0; char *q = p;\n"
         "  return g(); }\n",
         "typedef int (*pick_t)();\n",
         "a.c:2: note: `pick_t' keeps its empty parameter list: line 5 does not compile with "
         "(char *)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("a.c", c.source);
        RunResult result = sandbox.run(cdrv_prefix + "ansify -N a.c 2>&1 | grep keeps");
        EXPECT_EQ(result.output, c.note);
        EXPECT_NE(sandbox.read("a.c").find(c.kept), std::string::npos) << sandbox.read("a.c");
    }
}

// A function declared in a header becomes void there too, also where its
// own source includes the header: the check compiles the source with the
// header's new text.
const ModernCase header_void_returns = {
    "functions that return nothing, declared in a header",
    {{"defs.h", "extern done();\nextern count();\n"},
     {"count.c",
      "#include <stdio.h>\n"
      "#include \"defs.h\"\n"
      "static int n;\n"
      "done() { printf(\"done %d\\n\", n); return; }\n"
      "count(k) int k; { n += k; return n; }\n"},
     {"main.c",
      "#include \"defs.h\"\n"
      "main()\n"
      "{\n"
      "    count(2);\n"
      "    if (count(3) > 4)\n"
      "        done();\n"
      "    return 0;\n"
      "}\n"}},
    "-g",
    {{"defs.h", "extern void done(void);\nextern int count(int k);\n"},
     {"count.c", "void done(void) {"},
     {"count.c", "int count(int k) {"},
     {"main.c", "int main(void)\n"}},
    true,
};

TEST(ModernC, FunctionsThatReturnNothingAcrossAHeader) { run_cases({header_void_returns}); }

// A function whose value a caller uses stays int, also where a header
// declares it for the caller, and the run says where.
TEST(ModernC, UsedValueKeepsInt) {
    const struct {
        const char* title;
        std::vector<File> files;
        const char* note;
        std::pair<const char*, const char*> kept;  // a file and a text it holds
    } cases[] = {
        {"in its own file",
         {{"a.c",
           "static int total;\n"
           "bump(n) int n; { total += n; }\n"
           "main() { if (bump(2) == 99) return 1; return total - 2; }\n"}},
         "a.c:3: note: `bump' keeps its int return type: its value is used here\n",
         {"a.c", "int bump(int n)"}},
        {"through a header",
         {{"defs.h", "extern done();\n"},
          {"a.c", "#include \"defs.h\"\ndone() { }\n"},
          {"b.c", "#include \"defs.h\"\nmain()\n{\n    return done();\n}\n"}},
         "b.c:4: note: `done' keeps its int return type: its value is used here\n",
         {"defs.h", "extern int done(void);\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        std::string sources;
        for (const File& file : c.files) {
            sandbox.write(file.name, file.content);
            if (file.name.ends_with(".c")) sources += " " + file.name;
        }
        RunResult result = sandbox.run(cdrv_prefix + "ansify -N" + sources + " 2>&1 | grep keeps");
        EXPECT_EQ(result.output, c.note);
        EXPECT_NE(sandbox.read(c.kept.first).find(c.kept.second), std::string::npos)
            << sandbox.read(c.kept.first);
    }
}

// A compilation database entry as strict builds write it converts its
// file; the result compiles with the entry's own command but for what the
// old text already had. Through a compiler that rejects old code as well.
TEST(ModernC, AStrictDatabaseEntryConvertsItsFile) {
    for (const char* compiler : {"cc", "gcc14-cc"}) {
        SCOPED_TRACE(compiler);
        Sandbox sandbox;
        std::string command = std::string(compiler) + " -std=c99 -Wall -Werror -pedantic-errors";
        sandbox.write("compile_commands.json",
                      "[{\"directory\": \"" + sandbox.dir() + "\", \"file\": \"a.c\", "
                      "\"command\": \"" + command + " -c a.c\"}]\n");
        sandbox.write("a.c",
                      "#include <stdio.h>\n"
                      "static\n"
                      "twice(n)\n"
                      "    int n;\n"
                      "{\n"
                      "    return 2 * n;\n"
                      "}\n"
                      "\n"
                      "int\n"
                      "main(void)\n"
                      "{\n"
                      "    printf(\"%d\\n\", twice(21));\n"
                      "    return 0;\n"
                      "}\n");
        // The old text stops the entry's own command.
        EXPECT_NE(sandbox.run(command + " -fsyntax-only a.c").status, 0);
        RunResult converted = sandbox.run("CDRV_CC=" + std::string(compiler) + " " + cdrv_prefix +
                                          "ansify -q -N --compile-commands . a.c");
        EXPECT_EQ(converted.status, 0) << converted.errors;
        EXPECT_NE(sandbox.read("a.c").find("int twice(int n)\n{"), std::string::npos)
            << sandbox.read("a.c");
        RunResult built = sandbox.run(command + " -o a a.c && ./a");
        EXPECT_EQ(built.status, 0) << built.errors;
        EXPECT_EQ(built.output, "42\n");
    }
}

// A listing compile that fails on the source itself says so once, with the
// compiler's first error; the run's other files convert.
TEST(ModernC, ASourceTheCompilerCannotReadIsNamedWithItsFirstError) {
    for (const char* compiler : {"cc", "gcc14-cc"}) {
        SCOPED_TRACE(compiler);
        Sandbox sandbox;
        sandbox.write("bad.c", "int f(a) int a; { return a }\nint g(b) int b; { return b; }\n");
        sandbox.write("missing.c", "#include \"nothere.h\"\nint h(c) int c; { return c; }\n");
        sandbox.write("good.c", "int k(d) int d; { return d; }\n");
        RunResult result = sandbox.run("LC_ALL=C.UTF-8 CDRV_CC=" + std::string(compiler) + " " +
                                       cdrv_prefix + "ansify -q -N bad.c missing.c good.c");
        EXPECT_EQ(result.status, 33);
        EXPECT_EQ(result.errors,
                  "ansify: `bad.c' not converted: bad.c:1:27: error: expected ';' before '}' token\n"
                  "ansify: `missing.c' not converted: missing.c:1:10: fatal error: nothere.h: No "
                  "such file or directory\n"
                  "ansify: converting file `good.c'\n");
        EXPECT_EQ(sandbox.read("bad.c"),
                  "int f(a) int a; { return a }\nint g(b) int b; { return b; }\n");
        EXPECT_EQ(sandbox.read("good.c"), "int k(int d) { return d; }\n");
    }
}

// --std gives the standard to the check's compiles, not to the listing's.
TEST(ModernC, StandardGoesToTheCheck) {
    Sandbox sandbox;
    sandbox.write("lib/SYSCALLS.cX", "/* compiled from: /usr/lib/cdrv */\n");
    sandbox.write("a.c", "int f(a) int a; { return a; }\n");
    sandbox.write("a.c.listing",
                  "/* compiled from: . */\n"
                  "/* a.c:1:OF */ extern int f (int a); /* (a) int a; */\n");
    RunResult result = sandbox.run("ansify -q -N --std=gnu2x -B lib -p fakecdrv a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("a.c"), "int f(int a) { return a; }\n");
    std::string log = sandbox.read("fakecdrv.log");
    EXPECT_EQ(sandbox.run("grep -c 'verify.*-std=gnu2x\\|-std=gnu2x.*verify' fakecdrv.log").output,
              "1\n")
        << log;
    EXPECT_EQ(sandbox.run("grep -v verify fakecdrv.log | grep -c std=").output, "0\n") << log;
}

}  // namespace
