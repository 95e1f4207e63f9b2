// ansify's conversions end to end: through the fake compiler driver
// (tests/bin/fakecdrv, which writes the listing from <source>.listing) for
// exact control of the listing, and through cdrv and the system compiler,
// whose converted files must compile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// One run of ansify in a fresh sandbox: files are the inputs, command is the shell line, and
// expected lists the files to read back. files_in_any_order goes on to expect_errors and stays
// false unless a case gives a fifth value.
struct ConversionCase {
    const char* title;
    std::vector<File> files;
    std::string command;
    std::string errors;          // exact
    std::vector<File> expected;  // files and their exact contents afterwards
    // Files are visited in the order of their names' hash slots, which
    // shifts with the sandbox's name: compare the lines in any order.
    bool files_in_any_order = false;
};

// Written into lib/ of each sandbox and found there through -B lib. Its puts prototype is what the
// -d case writes into inc/h.h.
const File library = {"lib/SYSCALLS.cX",
                      "/* compiled from: /usr/lib/cdrv */\n"
                      "/* SYSCALLS.c:7:NC */ extern int puts (const char *);\n"};

void run_cases(const std::vector<ConversionCase>& cases) {
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new sandbox for each case, so no file written or converted by one case is seen by the
        // next.
        Sandbox sandbox;
        sandbox.write(library.name, library.content);
        for (const File& file : c.files) sandbox.write(file.name, file.content);
        RunResult result = sandbox.run(c.command);
        // The status is 0 even when every conversion is refused, as the va_alist cases show.
        EXPECT_EQ(result.status, 0);
        expect_errors(result.errors, c.errors, c.files_in_any_order);
        // Each listed file is compared whole; files not listed are not checked.
        for (const File& file : c.expected) EXPECT_EQ(sandbox.read(file.name), file.content);
    }
}

// The first line of every fake listing below, naming the directory the listing was compiled from.
const char header[] = "/* compiled from: . */\n";

TEST(Ansify, DeclarationsAndDefinitionsThroughAListing) {
    const std::string definition =
        "int f(a, b)\n"
        "int a;\n"
        "char *b; /* the name */\n"
        "{\n"
        "    return a + (b != 0);\n"
        "}\n";
    // The declarations gone, the comment beside its parameter.
    const std::string converted =
        "int f(int a,\n"
        "      char *b) /* the name */\n"
        "{\n"
        "    return a + (b != 0);\n"
        "}\n";
    const File source = {"a.c", "int f();\n" + definition};
    const File listing = {"a.c.listing",
                          std::string(header) +
                              "/* a.c:1:OC */ extern int f ();\n"
                              "/* a.c:3:OF */ extern int f (int a, char *b); "
                              "/* (a, b) int a; char *b; */\n"};
    const File including = {"a.c", "#include \"inc/h.h\"\n" + definition};
    // f and puts share one declaration, and their converted form must keep them in it.
    const File header_file = {"inc/h.h", "extern int f(), puts();\n"};
    const File header_listing = {"a.c.listing",
                                 std::string(header) +
                                     "/* inc/h.h:1:OC */ extern int f ();\n"
                                     "/* inc/h.h:1:OC */ extern int puts ();\n"
                                     "/* a.c:3:OF */ extern int f (int a, char *b); "
                                     "/* (a, b) int a; char *b; */\n"};
    // The first two cases differ only in -n. With it, the messages say "would" and a.c stays as
    // written; without it, the original goes to a.sav. Only the case with -d inc converts inc/h.h,
    // and its two files may be reported in either order.
    run_cases({
        {"declaration and definition", {source, listing}, "ansify --listing-types -B lib -p fakecdrv a.c",
         "ansify: compiling `a.c'\nansify: converting file `a.c'\n"
         "ansify: 1 file converted: 1 definition, 1 declaration, 0 inserted; 0 refused\n",
         {{"a.c", "int f(int a, char *b);\n" + converted}, {"a.sav", source.content}}},
        {"-n changes nothing", {source, listing}, "ansify --listing-types -n -B lib -p fakecdrv a.c",
         "ansify: compiling `a.c'\nansify: would convert file `a.c'\n"
         "ansify: 1 file would be converted: 1 definition, 1 declaration, 0 inserted; 0 refused\n",
         {source}},
        {"a header outside the listed directories stays",
         {including, header_listing, header_file}, "ansify --listing-types -q -N -B lib -p fakecdrv a.c",
         "ansify: converting file `a.c'\n",
         {{"a.c", "#include \"inc/h.h\"\n" + converted}, header_file}},
        {"a header in a -d directory is converted, a library function too",
         {including, header_listing, header_file}, "ansify --listing-types -q -N -d inc -B lib -p fakecdrv a.c",
         "ansify: converting file `inc/h.h'\nansify: converting file `a.c'\n",
         {{"a.c", "#include \"inc/h.h\"\n" + converted},
          {"inc/h.h", "extern int f(int a, char *b), puts(const char *);\n"}},
         true},
    });
}

// Each refusal leaves its text byte for byte as it was and names the file and line of the place.
TEST(Ansify, RefusalsLeaveTheTextAsItWas) {
    const File varargs = {"v.c",
                          "int v();\n"
                          "int v(va_alist)\n"
                          "va_dcl\n"
                          "{\n"
                          "}\n"};
    // The listing gives v a prototype, but the va_alist definition is refused and so is its
    // declaration. The summary counts one refusal.
    const File varargs_listing = {"v.c.listing",
                                  std::string(header) +
                                      "/* v.c:1:OC */ extern int v ();\n"
                                      "/* v.c:3:OF */ extern int v (va_alist); "
                                      "/* (va_alist) int va_alist; */\n"};
    const File macro = {"m.c",
                        "#define NAME m\n"
                        "int NAME(a)\n"
                        "int a;\n"
                        "{\n"
                        "}\n"};
    // The same text as macro except for the name NAME makes, so the listing below no longer
    // matches it.
    const File other_macro = {"m.c", "#define NAME n\nint NAME(a)\nint a;\n{\n}\n"};
    // The listing names m, which NAME must expand to.
    const File macro_listing = {
        "m.c.listing",
        std::string(header) + "/* m.c:3:OF */ extern int m (int a); /* (a) int a; */\n"};
    run_cases({
        {"va_alist", {varargs, varargs_listing}, "ansify --listing-types -N -B lib -p fakecdrv v.c",
         "ansify: compiling `v.c'\n"
         "v.c:1: warning: varargs function declaration not converted\n"
         "v.c:2: warning: definition of varargs not converted\n"
         "ansify: 0 files converted: 0 definitions, 0 declarations, 0 inserted; 1 refused\n",
         {varargs}},
        // Nothing changes: -q keeps only the refusals, each at its place.
        {"va_alist, -q", {varargs, varargs_listing}, "ansify --listing-types -q -N -B lib -p fakecdrv v.c",
         "v.c:1: warning: varargs function declaration not converted\n"
         "v.c:2: warning: definition of varargs not converted\n",
         {varargs}},
        // The name is a macro of the file that makes the listed one.
        {"a macro-made name, -q", {macro, macro_listing}, "ansify --listing-types -q -N -B lib -p fakecdrv m.c",
         "ansify: converting file `m.c'\n", {{"m.c", "#define NAME m\nint NAME(int a)\n{\n}\n"}}},
        {"a macro-made name that makes another", {other_macro, macro_listing},
         "ansify --listing-types -q -N -B lib -p fakecdrv m.c",
         "m.c:2: warning: found `NAME' but expected `m'\n"
         "ansify: definition of function `m' not converted\n",
         {other_macro}},
    });
}

TEST(Ansify, ImplicitDeclarationsThroughAListing) {
    // main has no return type, and it calls puts and g before any declaration of either.
    const File source = {"a.c",
                         "#include <stdio.h>\n"
                         "int n;\n"
                         "main()\n"
                         "{\n"
                         "    puts(\"x\");\n"
                         "    return g(1) + g(2);\n"
                         "}\n"
                         "int g(a) int a; { return a; }\n"};
    // -g writes the prototypes of puts and g before main, and -l writes them at the top of main's
    // body. The expected texts combine the pieces below for each of the four option sets.
    const File listing = {"a.c.listing",
                          std::string(header) +
                              "/* a.c:4:OF */ extern int main (void); /* () */\n"
                              "/* a.c:4:IC */ extern int puts ();\n"
                              "/* a.c:4:IC */ extern int g ();\n"
                              "/* a.c:8:OF */ extern int g (int a); /* (a) int a; */\n"};
    // The two lines before main's definition, the same in all four expected texts.
    const std::string head = "#include <stdio.h>\nint n;\n";
    // puts's prototype comes from the library listing and g's from its own definition, with a
    // blank line on each side.
    const std::string block = "\nextern int puts (const char *);\nint g (int a);\n\n";
    // Each local declaration is indented by four blanks and comes right after the line of the
    // opening brace.
    const std::string local = "    extern int puts (const char *);\n    int g (int a);\n";
    const std::string body =
        "    puts(\"x\");\n"
        "    return g(1) + g(2);\n"
        "}\n"
        "int g(int a) { return a; }\n";
    const std::string converting = "ansify: converting file `a.c'\n";
    // In every case, main() gains its int and its empty list becomes (void).
    run_cases({
        {"neither", {source, listing}, "ansify --listing-types -q -N -B lib -p fakecdrv a.c", converting,
         {{"a.c", head + "int main(void)\n{\n" + body}}},
        {"-g", {source, listing}, "ansify --listing-types -q -N -g -B lib -p fakecdrv a.c", converting,
         {{"a.c", head + block + "int main(void)\n{\n" + body}}},
        {"-l", {source, listing}, "ansify --listing-types -q -N -l -B lib -p fakecdrv a.c", converting,
         {{"a.c", head + "int main(void)\n{\n" + local + body}}},
        {"-g -l", {source, listing}, "ansify --listing-types -q -N -g -l -B lib -p fakecdrv a.c", converting,
         {{"a.c", head + block + "int main(void)\n{\n" + local + body}}},
    });
}

// Runs the real compiler driver with the built library listing.
const std::string cdrv_prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

// wc.c with the replacements made, in order; each must be found.
std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        size_t at = text.find(from);
        // A missing text fails the test, but the other edits still run. find takes the first
        // match, so an edit can rely on text an earlier edit wrote.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// The example is converted three ways: plainly; with -g and -l; and with -g, then compiled with
// implicit declarations, implicit int and pointer or integer conversions made errors.
TEST(Ansify, ConvertsTheExampleWordCountSoThatItCompiles) {
    const std::string wc = read_file(SOURCE_DIR "/examples/wc.c");
    // The example must be read, or every comparison below would be against nothing.
    ASSERT_FALSE(wc.empty());
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"int count();", "int count(FILE *fp, char *name);"},
        {"void print_counts();",
         "void print_counts(long int lines, long int words, long int chars, char *name);"},
        {"main(argc, argv)\n    int argc;\n    char *argv[];\n{", "main(int argc, char **argv)\n{"},
        {"count(fp, name)\n    FILE *fp;\n    char *name;\n{", "count(FILE *fp, char *name)\n{"},
        {"print_counts(lines, words, chars, name)\n    long lines, words, chars;\n    char "
         "*name;\n{",
         "print_counts(long int lines, long int words, long int chars, char *name)\n{"},
    };
    {
        Sandbox sandbox;
        sandbox.write("wc.c", wc);
        // The shell applies 2>&1 before >/dev/null, so ansify's messages go into the pipe and its
        // standard output is dropped. grep then keeps the lines of ansify.
        RunResult result = sandbox.run(cdrv_prefix + "ansify --listing-types -q wc.c 2>&1 >/dev/null | grep ansify");
        EXPECT_EQ(result.output, "ansify: converting file `wc.c'\n");
        // Only the two declarations and the three definitions change, and the original is kept in
        // wc.sav.
        EXPECT_EQ(sandbox.read("wc.c"), replaced(wc, headers));
        EXPECT_EQ(sandbox.read("wc.sav"), wc);
        EXPECT_EQ(sandbox.run("cc -c -Wall -o wc.o wc.c").status, 0);
    }
    // Library functions called without their headers (strcmp, exit) get
    // declarations from the library listing, globally and locally.
    {
        Sandbox sandbox;
        sandbox.write("wc.c", wc);
        RunResult result = sandbox.run(cdrv_prefix + "ansify --listing-types -q -g -l wc.c");
        EXPECT_EQ(result.status, 0);
        std::vector<std::pair<std::string, std::string>> edits = headers;
        // The declarations of exit and strcmp go in before main. The new text ends with the text
        // it replaces, so main's own edit still finds its header.
        edits.insert(edits.begin() + 2,
                     {"\nint\nmain", "\nextern void exit (int);\n"
                                     "extern int strcmp (const char *, const char *);\n\nint\nmain"});
        // Locally, the outermost block of the calls: main's body.
        edits.push_back({"char **argv)\n{\n",
                         "char **argv)\n{\n    extern void exit (int);\n"
                         "    extern int strcmp (const char *, const char *);\n"});
        // The local edit, added last, matches only after main's header has become "char **argv)",
        // so it must stay after that edit.
        EXPECT_EQ(sandbox.read("wc.c"), replaced(wc, edits));
        // With implicit declarations made errors, any call still lacking a declaration would fail
        // this compile.
        RunResult compiled =
            sandbox.run("cc -c -Wall -Werror=implicit-function-declaration -o wc.o wc.c");
        EXPECT_EQ(compiled.status, 0) << compiled.errors;
    }
    // In the author's spelling, -g makes of it a file that what GCC 14 makes
    // errors of no longer stops.
    {
        const std::string gcc14 =
            "cc -c -Werror=implicit-function-declaration -Werror=implicit-int "
            "-Werror=incompatible-pointer-types -Werror=int-conversion -o wc.o wc.c";
        Sandbox sandbox;
        sandbox.write("wc.c", wc);
        // The unconverted file must fail under these errors first, so that the compile after -g
        // shows the change.
        EXPECT_NE(sandbox.run(gcc14).status, 0);
        EXPECT_EQ(sandbox.run(cdrv_prefix + "ansify -q -g wc.c").status, 0);
        RunResult compiled = sandbox.run(gcc14);
        EXPECT_EQ(compiled.status, 0) << compiled.errors;
    }
}

TEST(Ansify, RealCompilerListingsOfHarderShapes) {
    Sandbox sandbox;
    // pick returns a pointer to a function whose list is left empty, and twice is declared static
    // before its definition.
    const std::string source =
        "#include <stdio.h>\n"
        "static int twice();\n"
        "double scale(x) double x; { return x * 2; }\n"
        "double (*pick(n))()\n"
        "    int n;\n"
        "{\n"
        "    return scale;\n"
        "}\n"
        "static int twice(s)\n"
        "    char *s; /* printed twice */\n"
        "{\n"
        "    return printf(\"%s%s\", s, s);\n"
        "}\n"
        "int main()\n"
        "{\n"
        "    return twice(\"x\") + (int) pick(1)(2.0);\n"
        "}\n";
    sandbox.write("a.c", source);
    // The listing comes from the real compiler here, so the expected text follows what it reports
    // for these shapes.
    RunResult result = sandbox.run(cdrv_prefix + "ansify --listing-types -q -N a.c");
    EXPECT_EQ(result.status, 0);
    // The forward static declaration takes twice's prototype, and the comment after s's
    // declaration moves beside the header.
    EXPECT_EQ(sandbox.read("a.c"),
              "#include <stdio.h>\n"
              "static int twice(char *s);\n"
              "double scale(double x) { return x * 2; }\n"
              // The returned pointer's list, left empty by the author,
              // takes the list of the function returned.
              "double (*pick(int n))(double)\n"
              "{\n"
              "    return scale;\n"
              "}\n"
              "static int twice(char *s) /* printed twice */\n"
              "{\n"
              "    return printf(\"%s%s\", s, s);\n"
              "}\n"
              "int main(void)\n"
              "{\n"
              "    return twice(\"x\") + (int) pick(1)(2.0);\n"
              "}\n");
    // -Werror turns every warning into a failure, so the converted text must compile with none.
    RunResult compiled = sandbox.run("cc -c -Wall -Werror -o a.o a.c");
    EXPECT_EQ(compiled.status, 0) << compiled.errors;
}

// The declarations written into a.c come from b.c's listing, where `size'
// is a parameter's name; in a.c it is a macro.
TEST(Ansify, RealCompilerKeepsParameterNamesAwayFromMacros) {
    Sandbox sandbox;
    sandbox.write("a.c",
                  "#define size 64\n"
                  "extern int fill();\n"
                  "static char buf[size];\n"
                  "int main()\n"
                  "{\n"
                  "    return fill(buf, 3) + other(1) + count(2);\n"
                  "}\n");
    // fill and other each have a parameter named size, while count's parameter is n.
    sandbox.write("b.c",
                  "int fill(p, size) char *p; int size; { return p[0] + size; }\n"
                  "int other(size) int size; { return size; }\n"
                  "int count(n) int n; { return n; }\n");
    // Only the messages reach grep, which keeps ansify's lines and a.c's warnings.
    RunResult result = sandbox.run(cdrv_prefix +
                                   "ansify --listing-types -N -g -l a.c b.c 2>&1 >/dev/null"
                                   " | grep -E '^(ansify|a\\.c:[0-9]+): '");
    // Bringing b.c's name size into a.c, where it is a macro, refuses fill's declaration and
    // other's global and local ones: three refusals. count's two are inserted. fill's definition
    // stays old-style, so main and b.c's other two make the three definitions.
    EXPECT_EQ(result.output,
              "ansify: compiling `a.c'\n"
              "ansify: compiling `b.c'\n"
              "ansify: converting file `a.c'\n"
              "a.c:2: warning: `size' is a macro in this file\n"
              "ansify: declaration of function `fill' not converted\n"
              "a.c:5: warning: `size' is a macro in this file\n"
              "ansify: global declaration for function `other' not inserted\n"
              "a.c:5: warning: `size' is a macro in this file\n"
              "ansify: local declaration for function `other' not inserted\n"
              "ansify: converting file `b.c'\n"
              "a.c:2: warning: `fill' left as it is: its declaration here was not converted\n"
              "ansify: 2 files converted: 3 definitions, 0 declarations, 2 inserted; 3 refused\n");
    // count's declarations go in; the others are left as they were.
    EXPECT_EQ(sandbox.read("a.c"),
              "#define size 64\n"
              "extern int fill();\n"
              "static char buf[size];\n"
              "\n"
              "extern int count (int n);\n"
              "\n"
              "int main(void)\n"
              "{\n"
              "    extern int count (int n);\n"
              "    return fill(buf, 3) + other(1) + count(2);\n"
              "}\n");
    // -std=gnu89 lets a.c still call other with no declaration.
    RunResult compiled = sandbox.run("cc -std=gnu89 -c -o a.o a.c");
    EXPECT_EQ(compiled.status, 0) << compiled.errors;
}

// Shapes where a search for the edit's place could find the wrong one: each
// file is either converted right or left as it is, and compiles either way.
TEST(Ansify, RealCompilerRefusesWhatItCannotPlace) {
    // When a declaration cannot be placed, the function's definition is also left old-style, with
    // a warning of its own; the rest of the file is still converted.
    const struct {
        const char* title;
        std::string options;
        std::string source;
        std::string expected;  // the file afterwards
        std::string messages;  // ansify's warnings after its converting line
    } cases[] = {
        {"a local declaration followed by a call on its line", "",
         "int\ng(x)\nint x;\n{\n    int f(); return f(x) + 1;\n}\nint f(a) int a; { return a; }\n",
         "int\ng(int x)\n{\n    int f(); return f(x) + 1;\n}\nint f(a) int a; { return a; }\n",
         "a.c:5: warning: source too confusing\n"
         "ansify: declaration of function `f' not converted\n"
         "a.c:5: warning: `f' left as it is: its declaration here was not converted\n"
         "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 1 refused\n"},
        {"a declaration made by a macro after a call", "",
         "#define DECL(n) extern int n()\nint f();\nint g(x) int x; { return f(x); }\nDECL(f);\n"
         "int f(a) int a; { return a; }\n",
         "#define DECL(n) extern int n()\nint f();\nint g(int x) { return f(x); }\nDECL(f);\n"
         "int f(a) int a; { return a; }\n",
         "a.c:4: warning: source too confusing\n"
         "ansify: declaration of function `f' not converted\n"
         "a.c:4: warning: `f' left as it is: its declaration here was not converted\n"
         "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 1 refused\n"},
        // The apostrophe in a // comment opens no character constant: the
        // declaration after it is seen, and converted.
        {"a declaration after a // comment", "",
         "int a(n) int n; {\n    return f(n);   // it's a call\n}\n"
         "extern int f();  /* there's more */\nint f(v) int v; { return v; }\n",
         "int a(int n) {\n    return f(n);   // it's a call\n}\n"
         "extern int f(int v);  /* there's more */\nint f(int v) { return v; }\n",
         "ansify: 1 file converted: 2 definitions, 1 declaration, 0 inserted; 0 refused\n"},
        {"declarations spread over lines", "",
         "extern int\nf\n(\n);\nextern int g\n(\n);\nint h(a) int a; { return f(a) + g(a); }\n"
         "int f(a) int a; { return a; }\nint g(a) int a; { return a; }\n",
         "extern int\nf\n(int a);\nextern int g\n(int a);\nint h(int a) { return f(a) + g(a); }\n"
         "int f(int a) { return a; }\nint g(int a) { return a; }\n",
         "ansify: 1 file converted: 3 definitions, 2 declarations, 0 inserted; 0 refused\n"},
        {"-g with a loop's head on the first definition's line", "-g ",
         "int f(n) int n; { int i; for (i = 0; i < n; i++) g(); return 0; }\n"
         "int g() { return 1; }\n",
         "int g (void);\n\nint f(int n) { int i; for (i = 0; i < n; i++) g(); return 0; }\n"
         "int g(void) { return 1; }\n",
         "ansify: 1 file converted: 2 definitions, 0 declarations, 1 inserted; 0 refused\n"},
        {"-g with text never compiled before the first definition", "-g ",
         "int n;\n#if 0\nold notes\n#endif\nint f(x) int x; { return g(x); }\n"
         "int g(y) int y; { return y; }\n",
         "int n;\n#if 0\nold notes\n#endif\nint f(int x) { return g(x); }\n"
         "int g(int y) { return y; }\n",
         "a.c:3: warning: source too confusing\n"
         "ansify: global declarations for file `a.c' not inserted\n"
         "ansify: 1 file converted: 2 definitions, 0 declarations, 0 inserted; 1 refused\n"},
        // Before the next token the declaration would only hold with DEBUG,
        // and the definition's prototype would clash with the implicit one.
        {"-l with a conditional right after the block's brace", "-l ",
         "int main()\n{\n#ifdef DEBUG\n    return 1;\n#endif\n    return f(1.5);\n}\n"
         "int f(d)\ndouble d;\n{\n    return (int) d;\n}\n",
         "int main(void)\n{ int f (double d);\n#ifdef DEBUG\n    return 1;\n#endif\n"
         "    return f(1.5);\n}\nint f(double d)\n{\n    return (int) d;\n}\n",
         "ansify: 1 file converted: 2 definitions, 0 declarations, 1 inserted; 0 refused\n"},
        // The body's declarations go in at its definition, before the
        // declaration of g on the brace's line is converted.
        {"-l with a declaration on the body's brace line", "-l ",
         "int main()\n{ extern int g(); return f(1); }\nint f(a) int a; { return g(a); }\n"
         "int g(a) int a; { return a; }\n",
         "int main(void)\n{ int f (int a); extern int g(int a); return f(1); }\n"
         "int f(int a) { return g(a); }\nint g(int a) { return a; }\n",
         "ansify: 1 file converted: 3 definitions, 1 declaration, 1 inserted; 0 refused\n"},
        // The call's block is the body, whatever brace the macro's line has.
        {"-l with a call from a macro in an initializer", "-l ",
         "#define CALLG(x) g(x)\nint f(x)\nint x;\n{\n    int b[] = { CALLG(x), 2 };\n"
         "    return b[0];\n}\nint g(y) int y; { return y; }\n",
         "#define CALLG(x) g(x)\nint f(int x)\n{\n    int g (int y);\n"
         "    int b[] = { CALLG(x), 2 };\n    return b[0];\n}\nint g(int y) { return y; }\n",
         "ansify: 1 file converted: 2 definitions, 0 declarations, 1 inserted; 0 refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A declaration whose name and parentheses lie on separate lines gets its list inside its
        // parentheses, on the line of the opening one.
        Sandbox sandbox;
        // The file is always a.c, which the grep pattern's prefix relies on.
        sandbox.write("a.c", c.source);
        // The compiler's own warnings vary with its version; ansify's begin
        // with its name or with "a.c: LINE: ".
        RunResult result =
            sandbox.run(cdrv_prefix + "ansify --listing-types -N " + c.options +
                        "a.c 2>&1 >/dev/null | grep -E '^(ansify|a\\.c:[0-9]+): '");
        // The -g and -l cases that place their declarations count one inserted. The case with text
        // under #if 0 refuses the global block for the whole file but still converts both
        // definitions.
        EXPECT_EQ(result.output,
                  "ansify: compiling `a.c'\nansify: converting file `a.c'\n" + c.messages);
        // In the -l case with #ifdef DEBUG right after the brace, the declaration goes onto the
        // brace's own line, before the conditional.
        EXPECT_EQ(sandbox.read("a.c"), c.expected);
        // Old code calls functions it has not declared.
        RunResult compiled = sandbox.run("cc -std=gnu89 -c -o a.o a.c");
        EXPECT_EQ(compiled.status, 0) << compiled.errors;
    }
}

// The parameters as the author spelled them, through the real compiler:
// each converted file compiles to the same code as its original.
TEST(Ansify, RealCompilerKeepsTheAuthorsSpelling) {
    const struct {
        const char* title;
        std::string source;
        std::string expected;
    } cases[] = {
        {"a comment after the header, specifiers shared",
         "char *\nlast(s, c)  /* the last c in s */\nregister char *s, c;\n{\n"
         "    char *r = 0;\n    for (; *s; s++) if (*s == c) r = s;\n    return r;\n}\n",
         "char *\nlast(register char *s, register char c)  /* the last c in s */\n{\n"
         "    char *r = 0;\n    for (; *s; s++) if (*s == c) r = s;\n    return r;\n}\n"},
        {"portability macros, arrays, short type names, a declaration",
         "#define near\n#define ZCONST const\n#define reg register\n"
         "typedef struct { int f; } ct_data;\nextern int use();\n"
         "int use(tree, src, c, argv, x, n, l)\n    ct_data near *tree;\n    ZCONST char *src;\n"
         "    reg c;\n    char *argv[];\n    double x[];\n    unsigned n;\n    long l;\n"
         "{\n    return tree->f + src[0] + c + argv[0][0] + (int) x[0] + n + l;\n}\n",
         "#define near\n#define ZCONST const\n#define reg register\n"
         "typedef struct { int f; } ct_data;\n"
         "extern int use(ct_data near *tree, ZCONST char *src, int c, char *argv[], "
         "double x[], unsigned n, long l);\n"
         "int use(ct_data near *tree, ZCONST char *src, reg int c, char *argv[], double x[], "
         "unsigned n, long l)\n"
         "{\n    return tree->f + src[0] + c + argv[0][0] + (int) x[0] + n + l;\n}\n"},
        {"a name made by a macro, a function without a return type",
         "#define MAIN main\nadd(a, b) { return a + b; }\n"
         "int MAIN(argc, argv)\nint argc;\nchar **argv;\n{\n    return add(argc, 1);\n}\n",
         "#define MAIN main\nint add(int a, int b) { return a + b; }\n"
         "int MAIN(int argc, char **argv)\n{\n    return add(argc, 1);\n}\n"},
    };
    // -D__LINE__=0 makes every __LINE__ equal even though conversion changes the line count, and
    // -Wno-builtin-macro-redefined silences the warning for redefining it. -g0 leaves out the
    // debug data that holds line numbers.
    const std::string assemble =
        "cc -std=gnu89 -O2 -g0 -S -D__LINE__=0 -Wno-builtin-macro-redefined -o ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("a.c", c.source);
        // The original is kept as orig.c because ansify rewrites a.c in place.
        sandbox.write("orig.c", c.source);
        RunResult result = sandbox.run(cdrv_prefix + "ansify -q -N a.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        // Shared specifiers go to each parameter, "reg c" gains its int, and add gains an int
        // return type. The declaration of use takes the same list but writes "int c" without the
        // register macro.
        EXPECT_EQ(sandbox.read("a.c"), c.expected);
        RunResult before = sandbox.run(assemble + "orig.s orig.c");
        // Both compiles use the same flags, so only the text can make their assembly differ.
        RunResult after = sandbox.run(assemble + "a.s a.c");
        EXPECT_EQ(after.status, 0) << after.errors;
        // A failing original stops the case, since comparing against it would mean nothing.
        ASSERT_EQ(before.status, 0) << before.errors;
        // The file names differ; the code must not.
        EXPECT_EQ(sandbox.run("grep -v '\\.file' orig.s").output,
                  sandbox.run("grep -v '\\.file' a.s").output);
    }
}

}  // namespace

// Types named by a typedef from a header are judged by the compiler: the
// promotions change `word' and `real' but not the structure's typedef.
TEST(Promotions, TypedefsFromAHeaderAreJudgedByTheCompiler) {
    Sandbox sandbox;
    sandbox.write("word.h",
                  "typedef short word;\ntypedef float real;\ntypedef struct { int a; } pair;\n");
    sandbox.write("a.c",
                  "#include \"word.h\"\n"
                  "int take(w, r, p, n) word w; real r; pair p; long n;\n"
                  "{ return w + (int)r + p.a + (int)n; }\n");
    RunResult converted = sandbox.run(cdrv_prefix + "ansify -N a.c 2>&1 >/dev/null | grep warning");
    // Without a prototype in view, short and float arguments arrive as int and double, so only w
    // and r are warned about; pair and long pass as they are.
    EXPECT_EQ(converted.output,
              "a.c:2: warning: parameter `w' of `take' is received as `word' now: callers "
              "compiled without the prototype still pass `int'\n"
              "a.c:2: warning: parameter `r' of `take' is received as `real' now: callers "
              "compiled without the prototype still pass `double'\n");
    // The list keeps the typedef names as written.
    EXPECT_EQ(sandbox.read("a.c"),
              "#include \"word.h\"\n"
              "int take(word w, real r, pair p, long n)\n"
              "{ return w + (int)r + p.a + (int)n; }\n");
    // Nothing calls it, so only the parameters' types keep the prototype.
    RunResult back = sandbox.run(cdrv_prefix + "knrify -N a.c 2>&1 >/dev/null | grep warning");
    EXPECT_EQ(back.output,
              "a.c:3: warning: `take' keeps its prototype: without it, its parameter `word w' "
              "would receive its argument promoted\n");
    // knrify leaves a.c exactly as ansify wrote it.
    EXPECT_EQ(sandbox.read("a.c"),
              "#include \"word.h\"\n"
              "int take(word w, real r, pair p, long n)\n"
              "{ return w + (int)r + p.a + (int)n; }\n");
    // The compiler's copies are gone.
    EXPECT_EQ(sandbox.run("ls -A | grep -v '^\\.std'").output, "a.c\nword.h\n");
}
