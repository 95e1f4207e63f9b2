// cdrv running the system C compiler: the listings it leaves, its exit
// status, and the library-prototype listing made with it at build time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/sandbox.h"

namespace {

namespace fs = std::filesystem;

// The header of a listing of a file in the current directory.
const char listing_header[] = "/* compiled from: . */\n";

// The listing lines that describe declarations in the named file.
std::string lines_of_file(const std::string& listing, const std::string& file) {
    std::istringstream in(listing);
    std::string result;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("/* " + file + ":")) result += line + "\n";
    return result;
}

struct ListingCase {
    const char* what;
    const char* source;    // t.c
    const char* expected;  // the listing after the header
};

TEST(Cdrv, MendsTheCompilersListing) {
    const ListingCase cases[] = {
        {"old-style header over several lines",
         "int\n"
         "f(a, b)\n"
         "    int a;\n"
         "    char *b;\n"
         "{\n"
         "    return a + *b;\n"
         "}\n",
         "/* t.c:3:OF */ extern int f (int a, char *b); /* (a, b) int a; char *b; */\n"},
        {"prototype header over several lines",
         "static int g (int x,\n"
         "              int y)\n"
         "{\n"
         "    return x + y;\n"
         "}\n"
         "int k(void) { return g(1, 2); }\n",
         "/* t.c:3:NF */ static int g (int x, int y); /* (x, y) int x; int y; */\n"
         "/* t.c:6:NF */ extern int k (void); /* () */\n"},
        {"function returning a pointer to a function",
         "static int one(double d) { return d > 0; }\n"
         "int (*h(a))(double)\n"
         "    int a;\n"
         "{\n"
         "    return a ? one : 0;\n"
         "}\n"
         "void (*s(int n,\n"
         "         void (*p)(int)))(int)\n"
         "{\n"
         "    return n ? p : 0;\n"
         "}\n",
         "/* t.c:1:NF */ static int one (double d); /* (d) double d; */\n"
         "/* t.c:3:OF */ extern int (*h (int a)) (double); /* (a) int a; */\n"
         "/* t.c:9:NF */ extern void (*s (int n, void (*p) (int))) (int); /* (n, p) int n; void "
         "(*p)(); */\n"},
        {"definitions made by macros stay where the compiler put them",
         "#define DEF(n) int n(int z) { return z; }\n"
         "#define NAME(n) n\n"
         "DEF(made)\n"
         "int NAME(named)(a)\n"
         "    int a;\n"
         "{\n"
         "    return a;\n"
         "}\n",
         "/* t.c:3:NF */ extern int made (int z); /* (z) int z; */\n"
         "/* t.c:4:OF */ extern int named (int a); /* (a) int a; */\n"},
        {"implicit calls in nested blocks",
         "int main(void)\n"
         "{\n"
         "    int i;\n"
         "    for (i = 0; i < 3; i++) {\n"
         "        if (i) {\n"
         "            first(i, second(i));\n"
         "        }\n"
         "        third(i);\n"
         "    }\n"
         "    { int v[] = { 1, 2 }; fourth(v); }\n"
         "    return 0;\n"
         "}\n",
         "/* t.c:2:NF */ extern int main (void); /* () */\n"
         "/* t.c:5:IC */ extern int first (/* ??? */);\n"
         "/* t.c:5:IC */ extern int second (/* ??? */);\n"
         "/* t.c:4:IC */ extern int third (/* ??? */);\n"
         "/* t.c:10:IC */ extern int fourth (/* ??? */);\n"},
        {"implicit calls in macro arguments and in macro bodies",
         "#define TWICE(x) ((x) + (x))\n"
         "#define CALL(x) inside(x)\n"
         "int main(void)\n"
         "{\n"
         "    int i = 0;\n"
         "    while (i < 3) {\n"
         "        i += TWICE(argued(i));\n"
         "        i += CALL(i);\n"
         "    }\n"
         "    return i;\n"
         "}\n",
         "/* t.c:4:NF */ extern int main (void); /* () */\n"
         "/* t.c:6:IC */ extern int argued (/* ??? */);\n"
         "/* t.c:8:IC */ extern int inside (/* ??? */);\n"},
        {"va_list parameters, named and unnamed",
         "#include <stdarg.h>\n"
         "int vsum(int n, va_list);\n"
         "int vsum(n, ap)\n"
         "    int n;\n"
         "    va_list ap;\n"
         "{\n"
         "    return n ? va_arg(ap, int) + vsum(n - 1, ap) : 0;\n"
         "}\n"
         "int apply(int (*f)(va_list), va_list ap) { return f(ap); }\n",
         "/* t.c:2:NC */ extern int vsum (int, va_list);\n"
         "/* t.c:4:OF */ extern int vsum (int n, va_list ap); /* (n, ap) int n; va_list ap; */\n"
         "/* t.c:9:NF */ extern int apply (int (*f) (va_list), va_list ap); /* (f, ap) int "
         "(*f)(); va_list ap; */\n"},
        {"qualifiers, which the compiler writes twice",
         "int q(const int a, const char *const s, volatile int v)\n"
         "{\n"
         "    return a + *s + v;\n"
         "}\n",
         "/* t.c:2:NF */ extern int q (const int a, const char *const s, volatile int v); /* (a, "
         "s, v) const int a; const char *const s; volatile int v; */\n"},
    };
    for (const ListingCase& c : cases) {
        Sandbox sandbox;
        sandbox.write("t.c", c.source);
        RunResult result = sandbox.run("cdrv -w -aux-info t.cX -S -o /dev/null t.c");
        EXPECT_EQ(result.status, 0) << c.what;
        EXPECT_EQ(result.errors, "") << c.what;
        std::string listing = sandbox.read("t.cX");
        EXPECT_EQ(lines_of_file(listing, "t.c"), c.expected) << c.what;
        // Declarations in the headers pass through as well.
        EXPECT_TRUE(listing.starts_with(listing_header)) << c.what;
    }
}

// A source in another directory: the listing names the directory the
// compiler ran in, against which its file names hold.
TEST(Cdrv, FilesNamedByPathAndListingMode) {
    Sandbox sandbox;
    sandbox.write("src/t.c", "int f(a)\n    int a;\n{\n    return a;\n}\n");
    sandbox.write("out/t.cX", "old\n");
    ASSERT_EQ(chmod((sandbox.dir() + "/out/t.cX").c_str(), 0640), 0);
    RunResult result = sandbox.run("cdrv -aux-info=out/t.cX -S -o /dev/null src/t.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("out/t.cX"),
              "/* compiled from: " + sandbox.dir() + " */\n" +
                  "/* src/t.c:2:OF */ extern int f (int a); /* (a) int a; */\n"
                  "/* end of listing */\n");
    struct stat status;
    ASSERT_EQ(stat((sandbox.dir() + "/out/t.cX").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(sandbox.dir() + "/out"), fs::directory_iterator{}), 1)
        << "a temporary file was left behind";
}

TEST(Cdrv, FailingCompilerLeavesNoListing) {
    Sandbox sandbox;
    sandbox.write("bad.c", "int f(a) int a; { return a; }\nint g(void) { return x; }\n");
    RunResult real = sandbox.run("cdrv -aux-info bad.cX -S -o /dev/null bad.c");
    EXPECT_EQ(real.status, 1);
    EXPECT_NE(real.errors.find("undeclared"), std::string::npos) << real.errors;
    EXPECT_FALSE(sandbox.exists("bad.cX"));

    // A compiler that writes a listing and then fails: the listing is not
    // mended but removed, and the compiler's messages are shown.
    const char* raw =
        "/* compiled from: . */\n"
        "/* bad.c:1:OF */ extern int f (__va_list_tag *a); /* (a) __va_list_tag *a; */\n";
    sandbox.write("raw.cX", raw);
    // It writes where it is told ($3): cdrv has it write into a private
    // directory of its own.
    sandbox.write("fails", "#!/bin/sh\ncp raw.cX \"$3\"\necho trouble >&2\nexit 3\n");
    RunResult fake = sandbox.run(
        "chmod +x fails && CDRV_CC=./fails cdrv -aux-info bad.cX -S "
        "-o /dev/null bad.c");
    EXPECT_EQ(fake.status, 3);
    EXPECT_EQ(fake.errors, "trouble\n");
    EXPECT_FALSE(sandbox.exists("bad.cX"));
}

TEST(Cdrv, RunsTheNamedCompilerAndReportsItsEnd) {
    Sandbox sandbox;
    // The listing is written where the compiler is told ($4): in a private
    // directory beside a.cX, whose random part the record leaves out.
    sandbox.write("args",
                  "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" | sed 's/[0-9]*[.]tmp-....../PID.tmp-XXXXXX/' > seen\n"
                  ": > \"$4\"\n");
    sandbox.write("killed", "#!/bin/sh\nkill -TERM $$\n");
    RunResult args = sandbox.run(
        "chmod +x args killed && CDRV_CC=./args cdrv -DX -aux-info a.cX "
        "-S -o /dev/null a.c");
    EXPECT_EQ(args.status, 0) << args.errors;
    EXPECT_EQ(sandbox.read("seen"),
              "./args\n-fno-builtin\n-DX\n-aux-info\n.a.cX.PID.tmp-XXXXXX/a.cX\n-fsyntax-only\na.c\n"
              "-std=gnu17\n-fpermissive\n-Wno-error=implicit-function-declaration\n"
              "-Wno-error=implicit-int\n-Wno-error=int-conversion\n"
              "-Wno-error=incompatible-pointer-types\n-Wno-error=return-mismatch\n"
              "-Wno-error=declaration-missing-parameter-type\n");
    // The listing the compiler left empty gets the header, and every
    // listing cdrv mends the closing line.
    EXPECT_EQ(sandbox.read("a.cX"), "/* compiled from: . */\n/* end of listing */\n");

    RunResult killed = sandbox.run("CDRV_CC=./killed cdrv -S a.c");
    EXPECT_EQ(killed.status, 128 + 15);
    EXPECT_EQ(killed.errors, "cdrv: ./killed got fatal signal 15\n");

    RunResult missing = sandbox.run("CDRV_CC=no-such-compiler cdrv -S a.c");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors,
              "cdrv: installation problem, cannot exec `no-such-compiler': No such file or "
              "directory\n");
}

// --help and --version describe cdrv itself on standard output; the
// compiler, which would print its own, is not run.
TEST(Cdrv, DescribesItself) {
    Sandbox sandbox;
    sandbox.write("compiler", "#!/bin/sh\necho ran > ran\n");
    const struct {
        const char* command;
        std::vector<std::string> words;  // each must be in the output
    } cases[] = {
        {"cdrv --help",
         {"usage: cdrv ", "-aux-info <listing>", "ansify and knrify", "CDRV_CC ", "CDRV_RULES ",
          "CDRV_PROBE_FILE ", "TMPDIR ", "CDRV_EXEC_PREFIX ", "Exit status:"}},
        {"cdrv -c --help x.c", {"usage: cdrv ", "CDRV_CC "}},
        {"cdrv --version", {"cdrv 3.0.2 (runs the C compiler `./compiler')\n"}},
    };
    for (const auto& c : cases) {
        RunResult result =
            sandbox.run(std::string("chmod +x compiler && CDRV_CC=./compiler ") + c.command);
        EXPECT_EQ(result.status, 0) << c.command;
        EXPECT_EQ(result.errors, "") << c.command;
        for (const std::string& word : c.words)
            EXPECT_NE(result.output.find(word), std::string::npos) << c.command << ": " << word;
        EXPECT_FALSE(sandbox.exists("ran")) << c.command;
    }
    // The version is one line.
    RunResult version = sandbox.run("env -u CDRV_CC cdrv --version");
    EXPECT_EQ(version.output, "cdrv 3.0.2 (runs the C compiler `cc')\n");
}

// The sources whose listings are compared: the shipped examples and the
// library-prototype source made at build time.
std::vector<fs::path> sample_sources() {
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_DIR "/examples"))
        if (entry.path().extension() == ".c") sources.push_back(entry.path());
    sources.push_back(BINARY_DIR "/lib/cdrv-lib/dpmix/3.02/SYSCALLS.c");
    return sources;
}

// cdrv runs the compiler with -fsyntax-only in place of -S -o /dev/null;
// the compiler's listing is the same either way, and so is cdrv's.
TEST(Cdrv, SyntaxOnlyListsTheSame) {
    std::vector<fs::path> sources = sample_sources();
    ASSERT_GE(sources.size(), 2u);
    for (const fs::path& source : sources) {
        Sandbox sandbox;
        fs::copy_file(source, sandbox.dir() + "/s.c");
        RunResult result = sandbox.run(
            "cc -w -aux-info full.cX -S -o /dev/null s.c && "
            "cc -w -aux-info syntax.cX -fsyntax-only s.c && "
            "cdrv -w -aux-info cdrv-null.cX -S -o /dev/null s.c && "
            "cdrv -w -aux-info cdrv-kept.cX -S -o s.s s.c");
        ASSERT_EQ(result.status, 0) << source << result.errors;
        std::string full = sandbox.read("full.cX");
        EXPECT_FALSE(full.empty()) << source;
        EXPECT_EQ(sandbox.read("syntax.cX"), full) << source;
        EXPECT_EQ(sandbox.read("cdrv-null.cX"), sandbox.read("cdrv-kept.cX")) << source;
    }
}

TEST(Cdrv, ExampleListing) {
    Sandbox sandbox;
    fs::copy_file(SOURCE_DIR "/examples/wc.c", sandbox.dir() + "/wc.c");
    RunResult result = sandbox.run("cdrv -w -aux-info wc.cX -S -o /dev/null wc.c");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(lines_of_file(sandbox.read("wc.cX"), "wc.c"),
              "/* wc.c:15:OC */ extern int count (/* ??? */);\n"
              "/* wc.c:16:OC */ extern void print_counts (/* ??? */);\n"
              "/* wc.c:20:OF */ extern int main (int argc, char **argv); /* (argc, argv) int "
              "argc; char **argv; */\n"
              // Built-in functions called undeclared are listed too, at the line
              // of the block that holds the call.
              "/* wc.c:28:IC */ extern int strcmp (/* ??? */);\n"
              "/* wc.c:22:IC */ extern int exit (/* ??? */);\n"
              "/* wc.c:49:OF */ extern int count (FILE *fp, char *name); /* (fp, name) FILE *fp; "
              "char *name; */\n"
              "/* wc.c:75:OF */ extern void print_counts (long int lines, long int words, long "
              "int chars, char *name); /* (lines, words, chars, name) long int lines; long int "
              "words; long int chars; char *name; */\n");
}

}  // namespace
