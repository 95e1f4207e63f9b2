// The compiler's check through cdrv and the system compiler, on small
// projects of several files: it holds back exactly what breaks, says which
// diagnostic made it, checks each source with the new text of the headers
// the run rewrites, counts what GCC 14 rejects, and compares the lists
// nested in pointer declarators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// Put before a command, it sets CDRV_EXEC_PREFIX for that command alone, to the build tree's
// lib/cdrv-lib directory; the space after the closing quote lets the program's name be appended
// directly.
const std::string prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

// What GCC 14 makes errors of.
const std::string strict =
    "cc -Werror=implicit-function-declaration -Werror=implicit-int "
    "-Werror=incompatible-pointer-types -Werror=int-conversion ";

// A small project: the files to write into a sandbox, and one operand list that names the sources
// both to the conversion run and to the final compile.
struct Project {
    std::vector<File> files;
    std::string sources;  // the operands, which also make the program
};

// The old way of writing a variadic function, called with one to four
// arguments from several files; twice converts around it.
const Project variadic = {
    {{"util.h", "extern void die();\nextern int twice();\n"},
     {"util.c",
      "#include <stdio.h>\n#include <stdlib.h>\n#include \"util.h\"\n\n"
      "void die(s, a1, a2, a3)\n    char *s;\n    long a1, a2, a3;\n{\n"
      "    fprintf(stderr, s, a1, a2, a3);\n    exit(1);\n}\n\n"
      "int twice(n)\n    int n;\n{\n    return 2 * n;\n}\n"},
     {"a.c",
      "#include \"util.h\"\n\nint fa(x)\n    int x;\n{\n    if (x < 0) die(\"negative\");\n"
      "    return twice(x);\n}\n"},
     {"b.c",
      "#include \"util.h\"\n\nint fb(x, y)\n    int x, y;\n{\n"
      "    if (x < 0) die(\"%ld %ld\", (long)x, (long)y);\n"
      "    if (y < 0) die(\"%ld %ld %ld\", (long)x, (long)y, 3L);\n    return x + y;\n}\n"},
     {"main.c",
      "#include <stdio.h>\n#include \"util.h\"\nextern int fa(), fb();\n\n"
      "int main()\n{\n    printf(\"%d %d\\n\", fa(3), fb(1, 2));\n    return 0;\n}\n"}},
    "util.c a.c b.c main.c"};

// Writes every file of the project into a new sandbox under the relative name it carries, then
// hands the sandbox back for the test to run commands in.
Sandbox make(const Project& project) {
    Sandbox sandbox;
    for (const File& file : project.files) sandbox.write(file.name, file.content);
    return sandbox;
}

TEST(CompilerCheck, OnlyTheFunctionACallBreaksStaysOldStyle) {
    Sandbox sandbox = make(variadic);
    RunResult result = sandbox.run(prefix + "ansify -N " + variadic.sources);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("util.h"), "extern void die();\nextern int twice(int n);\n");
    std::string util = sandbox.read("util.c");
    EXPECT_NE(util.find("void die(s, a1, a2, a3)\n    char *s;"), std::string::npos) << util;
    EXPECT_NE(util.find("int twice(int n)\n"), std::string::npos) << util;
    EXPECT_NE(sandbox.read("a.c").find("int fa(int x)\n"), std::string::npos);
    EXPECT_NE(sandbox.read("b.c").find("int fb(int x, int y)\n"), std::string::npos);
    EXPECT_NE(sandbox.read("main.c").find("extern int fa(int x), fb(int x, int y);"),
              std::string::npos);
    // The reason quotes the compiler's diagnostic with the place of the call that broke: a.c:6 is
    // the die("negative") call, the sixth line of a.c's text.
    EXPECT_NE(result.errors.find("ansify: `die' left as it is: a.c:6: too few arguments to "
                                 "function 'die'\n"),
              std::string::npos)
        << result.errors;
    // The one refusal counted is die's definition; the five files are all of the project's files,
    // the header among them.
    EXPECT_NE(result.errors.find("5 files converted: 4 definitions, 3 declarations, 0 inserted; "
                                 "1 refused"),
              std::string::npos)
        << result.errors;
    // Built with the diagnostics GCC 14 makes errors of, the converted program must still compile
    // and print fa(3) = twice(3) = 6 and fb(1, 2) = 3.
    EXPECT_EQ(sandbox.run(strict + "-o prog " + variadic.sources + " && ./prog").output, "6 3\n");
}

// With -g the run inserts declarations of the library functions the files call. exit's declaration
// would clash with c.c's call of exit() without arguments, so only that insertion in c.c is held
// back, while d.c, whose exit(1) fits, still gets it.
TEST(CompilerCheck, OnlyTheInsertionACallBreaksIsHeldBack) {
    Sandbox sandbox;
    const std::string c_c =
        "#include <stdio.h>\n\nint helper(x)\n    int x;\n{\n    return abs(x) + 1;\n}\n\n"
        "int main()\n{\n    if (helper(1) > 5)\n        exit();\n"
        "    printf(\"%d\\n\", atoi(\"12\") + helper(2));\n    return 0;\n}\n";
    const std::string d_c =
        "int other(x)\n    int x;\n{\n    if (x > 100) exit(1);\n    return x;\n}\n";
    sandbox.write("c.c", c_c);
    sandbox.write("d.c", d_c);
    RunResult result = sandbox.run(prefix + "ansify -N -g c.c d.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string c = sandbox.read("c.c");
    // Inserted declarations are spelled with a space before the parenthesis, like the abs and atoi
    // ones, so finding no "exit (" shows no exit declaration went into c.c; the call itself is
    // written exit().
    EXPECT_EQ(c.find("exit ("), std::string::npos) << c;
    EXPECT_NE(c.find("extern int abs (int);\nextern int atoi (const char *);\n"), std::string::npos)
        << c;
    EXPECT_NE(c.find("int helper(int x)"), std::string::npos) << c;
    EXPECT_NE(sandbox.read("d.c").find("extern void exit (int);\n"), std::string::npos);
    // c.c:12 is the line of the exit(); call in c.c's text.
    EXPECT_NE(result.errors.find("ansify: declaration of `exit' not inserted in `c.c': c.c:12: too "
                                 "few arguments to function 'exit'\n"),
              std::string::npos)
        << result.errors;
    // Three definitions (helper, main, other) and three insertions (abs and atoi in c.c, exit in
    // d.c) are counted; the held-back exit declaration for c.c is not among the insertions.
    EXPECT_NE(result.errors.find("2 files converted: 3 definitions, 0 declarations, 3 inserted"),
              std::string::npos)
        << result.errors;
}

// scale takes a float through the real_t typedef and buf_add takes a char and a short, types a
// prototype passes differently from old-style promotion. main.c calls both through table.h, so its
// check is right only if it sees the header's converted text with the prototypes in scope; no
// function may be held back.
TEST(CompilerCheck, SourcesAreCheckedWithTheirHeadersAsConverted) {
    Sandbox sandbox;
    sandbox.write("table.h",
                  "typedef float real_t;\nextern void scale();\nextern int buf_add();\n"
                  "extern double total;\n");
    sandbox.write("table.c",
                  "#include \"table.h\"\n\ndouble total;\n\n"
                  "void scale(factor, round_up)\n    real_t factor;\n    int round_up;\n{\n"
                  "    total = total * factor + round_up;\n}\n\n"
                  "int buf_add(c, n)\n    char c;\n    short n;\n{\n    return c + n;\n}\n");
    sandbox.write("main.c",
                  "#include <stdio.h>\n#include \"table.h\"\n\nint main()\n{\n    total = 2;\n"
                  "    scale(1.5, 1);\n    printf(\"%g %d\\n\", total, buf_add('a', 3));\n"
                  "    return 0;\n}\n");
    // table.h is no operand, yet it is rewritten as a header the two sources include.
    RunResult result = sandbox.run(prefix + "ansify -N table.c main.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("table.h"),
              "typedef float real_t;\nextern void scale(real_t factor, int round_up);\n"
              "extern int buf_add(char c, short n);\nextern double total;\n");
    EXPECT_NE(sandbox.read("table.c").find("void scale(real_t factor, int round_up)\n"),
              std::string::npos);
    EXPECT_NE(sandbox.read("table.c").find("int buf_add(char c, short n)\n"), std::string::npos);
    EXPECT_EQ(result.errors.find("left as it is"), std::string::npos) << result.errors;
    // total starts at 2, and scale(1.5, 1) makes it 2 * 1.5 + 1 = 4; buf_add('a', 3) is 97 + 3 =
    // 100 in ASCII, so the strict build must print "4 100".
    EXPECT_EQ(sandbox.run(strict + "-o prog table.c main.c && ./prog").output, "4 100\n");
}

// The check compiles each source once, with its header's new text, also
// when its compile starts while later files are still converted (here the
// header, last in the order of names, is converted after both sources).
TEST(CompilerCheck, EachSourceIsCompiledOnceWhileLaterFilesAreConverted) {
    // Each pass starts from a fresh sandbox, so the compile log holds only that pass's compiles.
    for (const char* jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        Sandbox sandbox;
        // A cc that appends its arguments to compiles.log, then runs /usr/bin/cc with them
        // unchanged; the PATH given to the run puts bin first, so a compiler found as cc by PATH
        // is this one.
        sandbox.write("bin/cc", "#!/bin/sh\necho \"$*\" >> compiles.log\nexec /usr/bin/cc \"$@\"\n");
        // The script must be executable to be run by that name.
        sandbox.run("chmod +x bin/cc");
        sandbox.write("table.h", "extern int scale();\nextern double total;\n");
        sandbox.write("table.c",
                      "#include \"table.h\"\n\ndouble total;\n\n"
                      "int scale(factor)\n    double factor;\n{\n    total *= factor;\n"
                      "    return total > 10;\n}\n");
        sandbox.write("main.c",
                      "#include <stdio.h>\n#include \"table.h\"\n\nint main()\n{\n    int big;\n\n"
                      "    total = 2;\n    big = scale(1.5);\n    printf(\"%d %g\\n\", big, total);\n"
                      "    return 0;\n}\n");
        // PATH is set for this command only, with the sandbox's bin ahead of the rest.
        RunResult result =
            sandbox.run("PATH=\"$PWD/bin:$PATH\" " + prefix + "ansify -N " + jobs + " table.c main.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        // Below, grep keeps the logged compiles that name aux-info, and sed takes the source's
        // name from the last argument, shaped like .main.c.verify.<something>.c; sorted, exactly
        // one main.c line and one table.c line mean each source was checked once.
        EXPECT_EQ(sandbox.read("table.h"),
                  "extern int scale(double factor);\nextern double total;\n");
        // The check's compiles are those that list the types of a copy.
        EXPECT_EQ(sandbox
                      .run("grep aux-info compiles.log | "
                           "sed -n 's/.* [.]\\([a-z]*[.]c\\)[.]verify[.][^ ]*[.]c$/\\1/p' | sort")
                      .output,
                  "main.c\ntable.c\n");
        // total starts at 2 and scale(1.5) makes it 3, which is not above 10, so big is 0 and the
        // program prints "0 3".
        EXPECT_EQ(sandbox.run(strict + "-o prog table.c main.c && ./prog").output, "0 3\n");
    }
}

// A header the run rewrites in a -I directory, included by its name in
// angle brackets, and through a header outside the run: each source is
// checked with its new text.
TEST(CompilerCheck, HeadersFoundThroughIncludeDirectoriesAreCheckedAsConverted) {
    // table.h sits in inc and is reached two ways: table.c names it in angle brackets, found
    // through -Iinc, and main.c reaches it through inc/all.h, which includes it by a quoted name.
    Sandbox sandbox;
    sandbox.write("inc/table.h", "#ifndef TABLE_H\n#define TABLE_H\ntypedef float real_t;\n"
                                 "extern void scale();\nextern double total;\n#endif\n");
    sandbox.write("inc/all.h", "#include \"table.h\"\n");
    sandbox.write("table.c",
                  "#include <table.h>\n\ndouble total;\n\nvoid scale(factor, round_up)\n"
                  "    real_t factor;\n    int round_up;\n{\n    total = total * factor + round_up;\n}\n");
    sandbox.write("main.c",
                  "#include <stdio.h>\n#include <all.h>\n\nint main()\n{\n    total = 2;\n"
                  "    scale(1.5, 1);\n    printf(\"%g\\n\", total);\n    return 0;\n}\n");
    // -Iinc is the directory table.h and all.h are found in, and -d . with -d inc lets the run
    // rewrite files both in the sandbox's top directory and in inc.
    RunResult result = sandbox.run(prefix + "ansify -N -c -Iinc -d . -d inc table.c main.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(sandbox.read("inc/table.h").find("extern void scale(real_t factor, int round_up);\n"),
              std::string::npos);
    EXPECT_NE(sandbox.read("table.c").find("void scale(real_t factor, int round_up)\n"),
              std::string::npos);
    EXPECT_EQ(result.errors.find("left as it is"), std::string::npos) << result.errors;
    // 2 * 1.5 + 1 = 4 again; the final build needs the same -Iinc to find the headers.
    EXPECT_EQ(sandbox.run(strict + "-Iinc -o prog table.c main.c && ./prog").output, "4\n");
}

// A header that says "#pragma once", included twice, is checked once in
// its place: its structure is defined once.
TEST(CompilerCheck, APragmaOnceHeaderIncludedTwiceIsInlinedOnce) {
    // Each source includes rec.h twice, directly and through use.h, in opposite orders. If the
    // checked text copied rec.h's contents in both times, struct rec would be defined twice, and
    // the check would fail for a reason the conversion did not cause.
    Sandbox sandbox;
    sandbox.write("rec.h", "#pragma once\nstruct rec { int n; };\nextern int bump();\n");
    sandbox.write("use.h", "#include \"rec.h\"\nextern int twice();\n");
    sandbox.write("rec.c",
                  "#include \"rec.h\"\n#include \"use.h\"\n\nint bump(r)\n    struct rec *r;\n{\n"
                  "    return ++r->n;\n}\n\nint twice(r)\n    struct rec *r;\n{\n"
                  "    return bump(r) + bump(r);\n}\n");
    sandbox.write("main.c",
                  "#include <stdio.h>\n#include \"use.h\"\n#include \"rec.h\"\n\nint main()\n{\n"
                  "    struct rec r;\n    r.n = 0;\n    printf(\"%d\\n\", twice(&r));\n    return 0;\n}\n");
    RunResult result = sandbox.run(prefix + "ansify -N rec.c main.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("rec.h"), "#pragma once\nstruct rec { int n; };\nextern int bump(struct rec *r);\n");
    EXPECT_EQ(sandbox.read("use.h"), "#include \"rec.h\"\nextern int twice(struct rec *r);\n");
    EXPECT_EQ(result.errors.find("left as it is"), std::string::npos) << result.errors;
    // twice(&r) with r.n = 0 calls bump twice, giving 1 and then 2, so it prints 3.
    EXPECT_EQ(sandbox.run(strict + "-o prog rec.c main.c && ./prog").output, "3\n");
}

// say's second argument is a string where its long parameter a1 stands. With a prototype in scope
// that is an int-conversion error, which GCC 14 rejects, so say stays old-style in say.c and
// say.h; count still gets its prototype.
TEST(CompilerCheck, ANewDiagnosticGcc14RejectsHoldsBackOnlyWhenNew) {
    Sandbox sandbox;
    sandbox.write("say.h", "extern void say();\nextern int count();\n");
    sandbox.write("say.c",
                  "#include <stdio.h>\n#include \"say.h\"\n\n"
                  "void say(pat, a1, a2, a3)\n    char *pat;\n    long a1, a2, a3;\n{\n"
                  "    printf(pat, a1, a2, a3);\n}\n\nint count(n)\n    int n;\n{\n"
                  "    return n + 1;\n}\n");
    // The call of an undeclared function was there before: no reason to
    // hold anything back.
    sandbox.write("main.c",
                  "#include \"say.h\"\n\nint main()\n{\n    say(\"%s %s\\n\", \"a\", \"b\", 0L);\n"
                  "    undeclared(3);\n    return count(0) - 1;\n}\n\n"
                  "int undeclared(x)\n    int x;\n{\n    return x;\n}\n");
    RunResult result = sandbox.run(prefix + "ansify -N say.c main.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("say.h"), "extern void say();\nextern int count(int n);\n");
    EXPECT_NE(sandbox.read("say.c").find("void say(pat, a1, a2, a3)\n"), std::string::npos);
    EXPECT_NE(sandbox.read("main.c").find("int undeclared(int x)\n"), std::string::npos);
    // main.c:5 is the call of say in main.c's text.
    EXPECT_NE(result.errors.find("ansify: `say' left as it is: main.c:5: passing argument 2 of "
                                 "'say' makes integer from pointer without a cast\n"),
              std::string::npos)
        << result.errors;
    // undeclared is called before its definition in both the old and the new text, so its implicit
    // declaration is no new diagnostic: no refusal may name it, and its definition is converted.
    EXPECT_EQ(result.errors.find("undeclared' left"), std::string::npos) << result.errors;
}

// A compile of the check that cannot be started ends the run with its
// error: the old text's diagnostics are then unknown, and none of them is
// taken for a reason to hold a function back.
TEST(CompilerCheck, ACheckCompileThatCannotStartGivesNoFalseReason) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized program cannot preload the fault-injection library";
#endif
    Sandbox sandbox;
    // The runs below preload ./shim.so, so the test stops here if it cannot be built.
    ASSERT_TRUE(build_fault_shim(sandbox));
    // The call of strlen had no declaration before: an old diagnostic.
    const std::string source =
        "int one(a)\n    int a;\n{\n    return a + 1;\n}\n\n"
        "int main()\n{\n    return one(0) + strlen(\"\") - 1;\n}\n";
    // Set once any pass shows that the failed spawn hit one of the check's compiles.
    bool unchecked = false;
    // Pass n asks the preloaded library, through the FAULT_ variables, to fail the nth spawn of
    // the ansify process, for n from 1 to 8, so the failure lands at different steps of the run.
    for (int n = 1; n <= 8; n++) {
        SCOPED_TRACE("spawn " + std::to_string(n) + " fails");
        // a.c is written again on each pass, since a pass that succeeds converts it.
        sandbox.write("a.c", source);
        RunResult result = sandbox.run(prefix + "LD_PRELOAD=./shim.so FAULT_PROCESS=ansify "
                                                "FAULT_CALL=spawn FAULT_NTH=" +
                                       std::to_string(n) + " ansify -N a.c");
        // Wherever the failure lands, strlen's missing declaration, which the old text has too,
        // must never be reported as a reason.
        EXPECT_EQ(result.errors.find("implicit declaration"), std::string::npos) << result.errors;
        // A pass that still ends with status 0 is not checked further.
        if (result.status == 0) continue;
        // Otherwise the run must end with status 33 and leave a.c exactly as it was.
        EXPECT_EQ(result.status, 33) << result.errors;
        EXPECT_EQ(sandbox.read("a.c"), source);
        unchecked = unchecked || result.errors.find("could not be checked") != std::string::npos;
    }
    // At least one of the eight passes must have failed a compile of the check itself.
    EXPECT_TRUE(unchecked);
}

TEST(CompilerCheck, NoChangePredictsTheRun) {
    Sandbox sandbox = make(variadic);
    // 2>&1 >/dev/null sends the diagnostics into the pipe and throws the standard output away, so
    // grep picks the summary line from the diagnostics alone.
    const std::string summary = " 2>&1 >/dev/null | grep ' converted: '";
    RunResult predicted = sandbox.run(prefix + "ansify -n " + variadic.sources + summary);
    // After -n no .cX or verify file is left in the sandbox: errors from ls are dropped, and wc
    // must count zero lines.
    EXPECT_EQ(sandbox.run("ls *.cX *verify* 2>/dev/null | wc -l").output, "0\n");
    // -N runs on the same untouched files that -n saw.
    RunResult done = sandbox.run(prefix + "ansify -N " + variadic.sources + summary);
    EXPECT_EQ(predicted.output,
              "ansify: 5 files would be converted: 4 definitions, 3 declarations, 0 inserted; 1 "
              "refused\n");
    EXPECT_EQ(done.output,
              "ansify: 5 files converted: 4 definitions, 3 declarations, 0 inserted; 1 refused\n");
}

// The summary counts what the run writes and what it refuses, the -n
// prediction the same.
TEST(CompilerCheck, TheSummaryCountsEveryChangeAndRefusal) {
    // One two-file project per case, run with the given options first under -n and then under -N.
    struct Case {
        const char* title;
        const char* options;
        std::string c_c, d_c;
        const char* counts;  // after "converted: "
        // The exact contents each file must have after the -N run.
        std::string c_after, d_after;
    } cases[] = {
        {"f, h, die and main converted or given int; atoi inserted; f's definition, h's "
         "insertion and the prototype of die's refused: f and die declared without a prototype, "
         "die's bad call kept as it was written",
         "-g", "int main()\n{\n    die(\"x\");\n    return f(1) + h(0) + atoi(\"3\");\n}\n",
         "#define CTX_ARG\ntypedef struct { int a; } rec_t;\n\n"
         "f(CTX_ARG error)\n    int error;\n{\n    return error;\n}\n\n"
         "h(p)\n    rec_t *p;\n{\n    return p != 0;\n}\n\n"
         "die(s, a1)\n    char *s;\n    long a1;\n{\n    return 0;\n}\n",
         "4 definitions, 0 declarations, 3 inserted; 3 refused",
         "extern int die ();\nextern int f ();\nextern int atoi (const char *);\n\n"
         "int main(void)\n{\n"
         "    die(\"x\");\n    return f(1) + h(0) + atoi(\"3\");\n}\n",
         "#define CTX_ARG\ntypedef struct { int a; } rec_t;\n\n"
         "int f(CTX_ARG error)\n    int error;\n{\n    return error;\n}\n\n"
         "int h(rec_t *p)\n{\n    return p != 0;\n}\n\n"
         "int die(char *s, long a1)\n{\n    return 0;\n}\n"},
        {"a body made by macros: f's definition and g's local declaration refused", "-l",
         "#define BEGIN {\n#define END }\n\nint f(a)\n    int a;\nBEGIN\n    return g(a);\nEND\n",
         "int g(b)\n    int b;\n{\n    return b;\n}\n", "1 definition, 0 declarations, 0 inserted; 2 refused",
         "#define BEGIN {\n#define END }\n\nint f(a)\n    int a;\nBEGIN\n    return g(a);\nEND\n",
         "int g(int b)\n{\n    return b;\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        sandbox.write("c.c", c.c_c);
        sandbox.write("d.c", c.d_c);
        const std::string summary = " 2>&1 >/dev/null | grep ' converted: '";
        const std::string operands = std::string(" ") + c.options + " c.c d.c";
        // -n goes first and writes nothing, so -N converts the same original files.
        RunResult predicted = sandbox.run(prefix + "ansify -n" + operands + summary);
        RunResult done = sandbox.run(prefix + "ansify -N" + operands + summary);
        // The file count is the number of files whose expected text differs from the input: the
        // first case changes both c.c and d.c, giving "2 files", the second only d.c, giving "1
        // file" in the singular.
        int files = (c.c_after != c.c_c) + (c.d_after != c.d_c);
        std::string converted = std::to_string(files) + (files == 1 ? " file" : " files");
        // Both summaries carry the same counts; only "would be" tells them apart.
        EXPECT_EQ(done.output, "ansify: " + converted + " converted: " + c.counts + "\n");
        EXPECT_EQ(predicted.output,
                  "ansify: " + converted + " would be converted: " + c.counts + "\n");
        EXPECT_EQ(sandbox.read("c.c"), c.c_after);
        EXPECT_EQ(sandbox.read("d.c"), c.d_after);
    }
}

// A diagnostic that names nothing the run changed holds its file back
// whole: the message quotes it, then names each function and inserted
// declaration that goes back with the file, once each, where it stands.
TEST(CompilerCheck, AFileHeldBackWholeNamesWhatGoesWithIt) {
    // Objects to a c.c with a converted header, at its last line, which
    // holds no edit (the checked text begins with a "#line").
    const char objecting_driver[] =
        "#!/bin/sh\n"
        "for last; do :; done\n"
        "name=$(sed -n '1s/^#line 1 \"\\(.*\\)\"$/\\1/p' \"$last\")\n"
        "line=$(grep -n '^}' \"$last\" | tail -1 | cut -d: -f1)\n"
        "case \"$name\" in *c.c) if grep -q '(int a)' \"$last\"; then\n"
        "    echo \"$name:$((line - 1)):1: error: something odd\" >&2; exit 1; fi;; esac\n"
        "exec cdrv \"$@\"\n";
    Sandbox sandbox;
    const std::string c_c = "/* c.c */\nint one(a)\n    int a;\n{\n    return abs(a) + other(a);\n}\n\n"
                            "int two(a)\n    int a;\n{\n    return a;\n}\n";
    const std::string d_c = "int other(b)\n    int b;\n{\n    return b + two(b);\n}\n";
    sandbox.write("c.c", c_c);
    sandbox.write("d.c", d_c);
    sandbox.write("objecting", objecting_driver);
    // -p ./objecting makes the script the driver the run compiles with, so chmod must come first.
    RunResult result =
        sandbox.run("chmod +x objecting && " + prefix + "ansify -N -g -p ./objecting c.c d.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    // c.c goes back to its text before the run, byte for byte: neither its insertions nor its
    // conversions stay.
    EXPECT_EQ(sandbox.read("c.c"), c_c);
    // two stays old-style in every file: d.c declares it without a prototype.
    EXPECT_EQ(sandbox.read("d.c"),
              "extern int two ();\n\nint other(int b)\n{\n    return b + two(b);\n}\n");
    EXPECT_NE(result.errors.find("ansify: `c.c' left as it is: c.c:12: something odd\n"
                                 "c.c:1: warning: declaration of `abs' not inserted with its file\n"
                                 "c.c:1: warning: declaration of `other' not inserted with its file\n"
                                 "c.c:2: warning: `one' left as it is with its file\n"
                                 "c.c:8: warning: `two' left as it is with its file\n"),
              std::string::npos)
        << result.errors;
    // Only d.c is written, with other's definition and the declaration of two inserted into it;
    // the four refusals are the four items the warnings name.
    EXPECT_NE(result.errors.find("1 file converted: 1 definition, 0 declarations, 1 inserted; "
                                 "4 refused"),
              std::string::npos)
        << result.errors;
}

// A function whose definition is refused keeps its inserted declaration in
// the files that call it without a prototype, as its old-style definition
// says; the files' other insertions stay as they are.
TEST(CompilerCheck, AnotherFunctionsRefusalKeepsTheFilesOtherInsertions) {
    // f's parameter list holds the CTX_ARG macro, so its definition is refused. c.c then gets a
    // declaration of f without a prototype, as f's old-style definition reads, while g's prototype
    // and atoi's declaration stay inserted.
    Sandbox sandbox;
    sandbox.write("d.c", "#define CTX_ARG\nint f(CTX_ARG error)\n    int error;\n{\n    return error;\n}\n"
                         "\nint g(n)\n    int n;\n{\n    return n;\n}\n");
    sandbox.write("c.c", "int main()\n{\n    return f(1) + g(2) + atoi(\"3\");\n}\n");
    RunResult result = sandbox.run(prefix + "ansify -N -g c.c d.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string c = sandbox.read("c.c");
    EXPECT_NE(c.find("extern int f ();\n"), std::string::npos) << c;
    EXPECT_NE(c.find("extern int g (int n);\n"), std::string::npos) << c;
    EXPECT_NE(c.find("extern int atoi (const char *);\n"), std::string::npos) << c;
    EXPECT_NE(sandbox.read("d.c").find("int g(int n)\n"), std::string::npos);
}

// A float parameter (through a header's typedef) that a caller passes
// promoted, with no declaration in scope: the function stays old-style.
TEST(CompilerCheck, ANarrowParameterWaitsForEveryCallToSeeThePrototype) {
    // half's parameter is a float through real_t, and main.c calls half(36.5) with no declaration
    // in scope, so the argument is passed as a double, which only the old-style definition
    // receives as written; inc has no such parameter and is converted.
    Sandbox sandbox;
    sandbox.write("num.h", "typedef float real_t;\n");
    sandbox.write("num.c",
                  "#include \"num.h\"\n\nint half(x)\n    real_t x;\n{\n    return (int)(x * 2);\n}\n\n"
                  "int inc(n)\n    int n;\n{\n    return n + 1;\n}\n");
    sandbox.write("main.c",
                  "#include <stdio.h>\n\nint main()\n{\n"
                  "    printf(\"%d %d\\n\", half(36.5), inc(1));\n    return 0;\n}\n");
    RunResult result = sandbox.run(prefix + "ansify -N num.c main.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string num = sandbox.read("num.c");
    EXPECT_NE(num.find("int half(x)\n    real_t x;\n"), std::string::npos) << num;
    EXPECT_NE(num.find("int inc(int n)\n"), std::string::npos) << num;
    EXPECT_NE(result.errors.find("ansify: `half' left as it is: main.c:"), std::string::npos)
        << result.errors;
    // No message containing "is received as" may appear.
    EXPECT_EQ(result.errors.find("is received as"), std::string::npos) << result.errors;
    // -w silences the warnings about undeclared calls; the old-style half receives 36.5, so
    // (int)(36.5 * 2) is 73, and inc(1) is 2.
    EXPECT_EQ(sandbox.run("cc -w -o prog num.c main.c && ./prog").output, "73 2\n");
}

// knrify keeps the prototype of a function-pointer parameter, and of a
// returned function pointer, that a call through it converts an argument
// for.
TEST(CompilerCheck, KnrifyKeepsPrototypesCallsThroughPointersNeed) {
    // ap calls fp(v) with an int that fp's prototype converts to double, and getf(1)(3) passes the
    // int 3 to the returned pointer's prototype, so both keep their prototypes; sq's double
    // parameter is left alone by the default promotions, so sq is converted.
    Sandbox sandbox;
    const std::string source =
        "#include <stdio.h>\nstatic double sq(double x) { return x * x; }\n"
        "static double ap(double (*fp)(double), int v) { return fp(v); }\n"
        "static double (*getf(int k))(double) { return k ? sq : 0; }\n"
        "int main(void) { printf(\"%g %g\\n\", ap(sq, 3), getf(1)(3)); return 0; }\n";
    sandbox.write("a.c", source);
    RunResult result = sandbox.run(prefix + "knrify -N a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string a = sandbox.read("a.c");
    EXPECT_NE(a.find("static double ap(double (*fp)(double), int v)"), std::string::npos) << a;
    EXPECT_NE(a.find("static double (*getf(int k))(double)"), std::string::npos) << a;
    EXPECT_NE(a.find("static double sq(x)\n"), std::string::npos) << a;
    // a.c:3 is the line of ap's definition.
    EXPECT_NE(result.errors.find("a.c:3: warning: `ap' keeps its prototype: this call through "
                                 "`fp' passes an argument the prototype converts\n"),
              std::string::npos)
        << result.errors;
    // sq(3) is 9 both through ap and through getf(1).
    EXPECT_EQ(sandbox.run("cc -w -o prog a.c && ./prog").output, "9 9\n");
}

// knrify empties a pointer parameter's list only where the type stays the
// same: a float parameter there would make another type.
TEST(CompilerCheck, KnrifyEmptiesOnlyPointerListsThePromotionsLeaveAlone) {
    // Emptying a pointer parameter's list keeps its type only where the default promotions leave
    // each parameter type unchanged: double (*)() is compatible with sq's type, but float (*)() is
    // not compatible with float (*)(float), so narrow stays prototyped while wide is converted.
    Sandbox sandbox;
    sandbox.write("a.c",
                  "#include <stdio.h>\nstatic float half(float x) { return x / 2; }\n"
                  "static double sq(double x) { return x * x; }\n"
                  "int narrow(float (*fp)(float)) { return fp != 0; }\n"
                  "int wide(double (*fp)(double)) { return fp != 0; }\n"
                  "int main(void) { printf(\"%d\\n\", narrow(half) + wide(sq)); return 0; }\n");
    RunResult result = sandbox.run(prefix + "knrify -N a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string a = sandbox.read("a.c");
    EXPECT_NE(a.find("int narrow(float (*fp)(float))"), std::string::npos) << a;
    EXPECT_NE(a.find("int wide(fp)\n     double (*fp)();\n"), std::string::npos) << a;
    // The message gives the declaration narrow would get in a.c once its pointer's list was
    // emptied.
    EXPECT_NE(result.errors.find("knrify: `narrow' left as it is: in `a.c' it would be declared "
                                 "`extern int narrow (float (*fp) ());'\n"),
              std::string::npos)
        << result.errors;
    // narrow(half) and wide(sq) each return 1 for a pointer that is not null, so the program
    // prints 2.
    EXPECT_EQ(sandbox.run("cc -w -o prog a.c && ./prog").output, "2\n");
}

}  // namespace
