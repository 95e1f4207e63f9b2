// Runs over many files end to end: listings made several at once with
// their messages in the order of the command line, compiles with each
// file's own options from a compilation database, and the progress line on
// a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

const File library = {"lib/SYSCALLS.cX", "/* compiled from: /usr/lib/cdrv */\n"};

// The real compiler driver with the built library listing.
const std::string cdrv_prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

TEST(Jobs, MessagesAndDriverOutputKeepTheOrderOfTheFiles) {
    // The first file's compile takes longest and the last one's is quickest,
    // so that with several jobs they end in the reverse order.
    const std::vector<File> files = {
        {"a.c", "int a;\n"}, {"a.c.delay", "0.6\n"}, {"a.c.say", "first\n"},
        {"b.c", "int b;\n"}, {"b.c.delay", "0.3\n"}, {"b.c.say", "second\n"},
        {"c.c", "int c;\n"}, {"c.c.say", "third\n"},
        {"d.c", "int d;\n"}, {"d.c.say", "fourth\n"},
    };
    const std::string errors =
        "ansify: compiling `a.c'\nfakecdrv: a.c first\n"
        "ansify: compiling `b.c'\nfakecdrv: b.c second\n"
        "ansify: compiling `c.c'\nfakecdrv: c.c third\n"
        "ansify: compiling `d.c'\nfakecdrv: d.c fourth\n";
    const std::string output =
        "fakecdrv stdout: a.c\nfakecdrv stdout: b.c\nfakecdrv stdout: c.c\nfakecdrv stdout: d.c\n";
    for (const char* jobs : {"-j1", "-j 3", "--jobs=2", ""}) {
        SCOPED_TRACE(jobs);
        Sandbox sandbox;
        sandbox.write(library.name, library.content);
        for (const File& file : files) sandbox.write(file.name, file.content);
        RunResult result =
            sandbox.run(std::string("ansify -n -B lib -p fakecdrv ") + jobs + " a.c b.c c.c d.c");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.output, output);
    }
}

TEST(Jobs, FailuresAreReportedInTheOrderOfTheFiles) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    sandbox.write("a.c", "int a;\n");
    sandbox.write("a.c.delay", "0.3\n");
    sandbox.write("b.c", "int b;\n");
    RunResult result = sandbox.run("FAKECDRV_EXIT=3 ansify -j2 -B lib -p fakecdrv a.c b.c; "
                                   "ansify -j2 -B lib -p no-such-driver a.c b.c");
    EXPECT_EQ(result.errors,
              "ansify: compiling `a.c'\nansify: fakecdrv exited with status 3\n"
              "ansify: compiling `b.c'\nansify: fakecdrv exited with status 3\n"
              "ansify: compiling `a.c'\nansify: installation problem, cannot exec "
              "`no-such-driver': No such file or directory\n"
              "ansify: compiling `b.c'\nansify: installation problem, cannot exec "
              "`no-such-driver': No such file or directory\n");
    EXPECT_EQ(result.status, 33);
}

TEST(Jobs, AFileNamedTwiceIsCompiledOnceAtATime) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    sandbox.write("a.c", "int a;\n");
    sandbox.write("a.c.delay", "0.2\n");
    RunResult result = sandbox.run("ansify -j 4 -B lib -p fakecdrv a.c a.c");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "ansify: compiling `a.c'\nansify: compiling `a.c'\n");
    EXPECT_FALSE(sandbox.exists("a.cX"));
}

// The compiles that ask which parameter types the promotions change run
// up to -j at once: with two jobs the second starts before the first ends.
TEST(Jobs, PromotionProbesRunSideBySide) {
    for (const char* jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        Sandbox sandbox;
        sandbox.write("bin/cc",
                      "#!/bin/sh\n"
                      "case \"$*\" in *.probe.*) echo start >> probes.log; sleep 1;"
                      " echo end >> probes.log;; esac\n"
                      "exec /usr/bin/cc \"$@\"\n");
        sandbox.run("chmod +x bin/cc");
        for (const char* name : {"a", "b"})
            sandbox.write(std::string(name) + ".c",
                          "typedef unsigned short u_short;\n\nint " + std::string(name) +
                              "(x)\n    u_short x;\n{\n    return x;\n}\n");
        RunResult result = sandbox.run("PATH=\"$PWD/bin:$PATH\" " + cdrv_prefix + "ansify -N " +
                                       jobs + " a.c b.c");
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(sandbox.read("probes.log"), std::string(jobs) == "-j1"
                                                  ? "start\nend\nstart\nend\n"
                                                  : "start\nstart\nend\nend\n");
        EXPECT_NE(sandbox.read("a.c").find("int a(u_short x)"), std::string::npos);
    }
}

// A project whose source x.c compiles only with its database options: a
// -D and a -I relative to the build directory; y.c has no entry and gets
// the -c options.
void write_project(const Sandbox& sandbox) {
    sandbox.write("inc/defs.h", "#define FROM_INCLUDE 1\n");
    sandbox.write("src/x.c",
                  "#include \"defs.h\"\n"
                  "#ifndef FROM_DATABASE\n#error needs its database options\n#endif\n"
                  "int\ntwice(n)\n    int n;\n{\n    return n * 2 + FROM_INCLUDE;\n}\n");
    sandbox.write("src/y.c",
                  "#ifndef FROM_C_OPTION\n#error needs the -c options\n#endif\n"
                  "int\nhalf(n)\n    int n;\n{\n    return n / 2;\n}\n");
    sandbox.write("build/compile_commands.json",
                  "[\n"
                  "  {\"directory\": \"" + sandbox.dir() + "/build\",\n"
                  "   \"file\": \"../src/x.c\",\n"
                  "   \"command\": \"cc -DFROM_DATABASE -I ../inc -O2 -g -MD -MF x.d -o x.o -c "
                  "../src/x.c\"},\n"
                  "  {\"directory\": \"" + sandbox.dir() + "/build\",\n"
                  "   \"file\": \"../src/gone.c\", \"arguments\": [\"cc\", \"-c\", \"gone.c\"]},\n"
                  "  {\"file\": \"without-directory.c\", \"command\": \"cc -c x.c\"}\n"
                  "]\n");
}

TEST(CompileCommands, EachFileIsCompiledWithItsOwnOptions) {
    Sandbox sandbox;
    write_project(sandbox);
    RunResult result = sandbox.run("cd src && " + cdrv_prefix +
                                   "ansify -q -N -c -DFROM_C_OPTION "
                                   "--compile-commands=../build x.c y.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    expect_errors(result.errors,
                  "ansify: converting file `x.c'\nansify: converting file `y.c'\n", true);
    EXPECT_EQ(sandbox.read("src/x.c"),
              "#include \"defs.h\"\n"
              "#ifndef FROM_DATABASE\n#error needs its database options\n#endif\n"
              "int\ntwice(int n)\n{\n    return n * 2 + FROM_INCLUDE;\n}\n");
    EXPECT_EQ(sandbox.read("src/y.c"),
              "#ifndef FROM_C_OPTION\n#error needs the -c options\n#endif\n"
              "int\nhalf(int n)\n{\n    return n / 2;\n}\n");
    // Without the database x.c does not compile.
    write_project(sandbox);
    result = sandbox.run("cd src && " + cdrv_prefix + "ansify -q -N x.c");
    EXPECT_EQ(result.status, 33);
}

// knrify's own compiles (of the calls that rely on prototypes, and of the
// parameter types a header's typedef names) use the file's database
// command too: without its -I the typedef is not found.
TEST(CompileCommands, KnrifysChecksCompileWithTheFilesOwnCommand) {
    Sandbox sandbox;
    sandbox.write("inc/word.h", "typedef short word;\n");
    const std::string source = "#include \"word.h\"\n"
                               "int take(word w)\n{\n    return w;\n}\n"
                               "long scale(long n)\n{\n    return n * 2;\n}\n"
                               "long use(void)\n{\n    return scale(3);\n}\n";
    sandbox.write("src/a.c", source);
    sandbox.write("build/compile_commands.json",
                  "[{\"directory\": \"" + sandbox.dir() + "/build\", \"file\": \"../src/a.c\",\n"
                  "  \"command\": \"cc -I ../inc -c ../src/a.c\"}]\n");
    RunResult result = sandbox.run("cd src && " + cdrv_prefix +
                                   "knrify -N --compile-commands=../build a.c 2>&1 | grep keeps");
    EXPECT_EQ(result.output,
              "a.c:3: warning: `take' keeps its prototype: without it, its parameter `word w' "
              "would receive its argument promoted\n"
              "a.c:12: warning: `scale' keeps its prototype: this call passes an argument its "
              "prototype converts\n");
    std::string expected = source;
    expected.replace(expected.find("use(void)"), 9, "use()");
    EXPECT_EQ(sandbox.read("src/a.c"), expected);
}

TEST(CompileCommands, TheDriverRunsInTheEntrysDirectoryWithTheKeptOptions) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    write_project(sandbox);
    RunResult result = sandbox.run("cd src && ansify -q -B ../lib -p fakecdrv -c -DC "
                                   "--compile-commands=../build/compile_commands.json x.c y.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string x = sandbox.dir() + "/src/x.c";
    EXPECT_EQ(sandbox.read("build/fakecdrv.log"),
              "-DFROM_DATABASE -I ../inc -DC -aux-info " + x + "X -S -o /dev/null " + x + "\n");
    EXPECT_EQ(sandbox.read("src/fakecdrv.log"), "-DC -aux-info y.cX -S -o /dev/null y.c\n");
}

TEST(CompileCommands, WithoutOperandsTheFilesBelowTheDatabaseAreTheInputs) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    sandbox.write("proj/sub/a.c", "int a;\n");
    sandbox.write("proj/top.c", "int t;\n");
    sandbox.write("proj/notes.txt", "");
    sandbox.write("other/b.c", "int b;\n");
    const std::string entry = "{\"directory\": \"" + sandbox.dir() + "/proj\", \"command\": \"cc -c\", ";
    sandbox.write("proj/compile_commands.json",
                  "[" + entry + "\"file\": \"sub/a.c\"},\n" + entry + "\"file\": \"top.c\"},\n" +
                      entry + "\"file\": \"notes.txt\"},\n" + entry + "\"file\": \"sub/a.c\"},\n" +
                      entry + "\"file\": \"../other/b.c\"}]\n");
    RunResult result =
        sandbox.run("cd other && ansify -B ../lib -p fakecdrv --compile-commands=../proj");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors,
              "ansify: compiling `../proj/sub/a.c'\nansify: compiling `../proj/top.c'\n"
              "ansify: compiling `b.c'\n");
}

TEST(CompileCommands, AnUnreadableDatabaseEndsTheRun) {
    Sandbox sandbox;
    sandbox.write("a.c", "int a;\n");
    sandbox.write("bad.json", "{\"not\": \"an array\"}\n");
    RunResult result = sandbox.run("ansify -p fakecdrv --compile-commands=bad.json a.c; "
                                   "ansify -p fakecdrv --compile-commands=none a.c");
    EXPECT_EQ(result.errors,
              "ansify: compilation database `bad.json' is not a JSON array\n"
              "ansify: can't read compilation database `none': No such file or directory\n");
    EXPECT_FALSE(sandbox.exists("fakecdrv.log"));
}

// Runs command with standard error on a pseudo-terminal and standard output
// thrown away; the result's output is what the terminal received.
RunResult run_on_terminal(const Sandbox& sandbox, const std::string& command) {
    sandbox.write("on_terminal.py",
                  "import os, pty, sys\n"
                  "pid, fd = pty.fork()\n"
                  "if pid == 0:\n"
                  "    os.execvp('sh', ['sh', '-c', sys.argv[1] + ' >/dev/null'])\n"
                  "received = b''\n"
                  "while True:\n"
                  "    try:\n"
                  "        data = os.read(fd, 4096)\n"
                  "    except OSError:\n"
                  "        break\n"
                  "    if not data:\n"
                  "        break\n"
                  "    received += data\n"
                  "os.waitpid(pid, 0)\n"
                  "sys.stdout.buffer.write(received)\n");
    return sandbox.run("python3 on_terminal.py '" + command + "'");
}

TEST(Progress, OneLineRewrittenOnATerminalOnly) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    sandbox.write("a.c", "int a;\n");
    sandbox.write("a.c.say", "hello\n");
    sandbox.write("sub/b.c", "int b;\n");
    // Each run starts without listings.
    const std::string command =
        "rm -f a.cX sub/b.cX; ansify -n -B lib -p fakecdrv -d sub a.c sub/b.c";
    // The terminal turns each line feed into a carriage return and a line feed.
    for (const char* jobs : {" -j1", " -j2"}) {
        SCOPED_TRACE(jobs);
        // The line names the phase and the file: no "compiling" line follows it.
        EXPECT_EQ(run_on_terminal(sandbox, command + jobs).output,
                  "\r[1/2] listing a.c\x1b[K\r\x1b[Kfakecdrv: a.c hello\r\n"
                  "\r[2/2] listing sub/b.c\x1b[K\r\x1b[K");
        EXPECT_EQ(run_on_terminal(sandbox, command + jobs + " -q").output,
                  "fakecdrv: a.c hello\r\n");
        EXPECT_EQ(sandbox.run(command + jobs).errors,
                  "ansify: compiling `a.c'\nfakecdrv: a.c hello\nansify: compiling `sub/b.c'\n");
    }
}

TEST(Progress, EveryPhaseIsShownByName) {
    Sandbox sandbox;
    sandbox.write(library.name, library.content);
    sandbox.write("a.c", "int a;\n");
    sandbox.write("b.orig", "int\ng(x)\nint x;\n{\n    return x;\n}\n");
    sandbox.write("b.c.listing",
                  "/* compiled from: . */\n"
                  "/* b.c:2:OF */ extern int g (int x); /* (x) int x; */\n");
    const std::string command = "cp b.orig b.c; rm -f a.cX b.cX; ansify -N -B lib -p fakecdrv a.c b.c";
    // The count goes on from phase to phase: b.c was reached while listing.
    // The file is announced once the check has kept its conversion.
    EXPECT_EQ(run_on_terminal(sandbox, command).output,
              "\r[1/2] listing a.c\x1b[K\r[2/2] listing b.c\x1b[K\r\x1b[K"
              "\r[2/2] converting b.c\x1b[K\r[2/2] checking b.c\x1b[K\r\x1b[K"
              "ansify: converting file `b.c'\r\n"
              "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 0 refused\r\n");
    EXPECT_EQ(sandbox.read("b.c"), "int\ng(int x)\n{\n    return x;\n}\n");
}

// The compiles that ask the compiler about the files before the conversion
// (here whether add's value is used) show their phase too.
TEST(Progress, TheProbesShowTheirPhase) {
    Sandbox sandbox;
    sandbox.write("a.c",
                  "int total;\n\nadd(x)\n    int x;\n{\n    total += x;\n}\n\n"
                  "int main()\n{\n    add(2);\n    return total;\n}\n");
    sandbox.write("b.c", "int b;\n");
    std::string output =
        run_on_terminal(sandbox, "CDRV_EXEC_PREFIX=" BINARY_DIR "/lib/cdrv-lib/ ansify -N a.c b.c")
            .output;
    EXPECT_NE(output.find("\r[2/2] probing a.c\x1b[K"), std::string::npos) << output;
    // The library's listing is read, not converted.
    EXPECT_NE(output.find("\r[2/2] converting a.c\x1b[K"), std::string::npos) << output;
    EXPECT_NE(sandbox.read("a.c").find("void add(int x)"), std::string::npos);
}

// The line counts the files of the run, each once: not the system's
// headers that knrify reads prototypes from and leaves alone, and never
// going back when a new phase starts.
TEST(Progress, CountsTheFilesOfTheRunOnce) {
    Sandbox sandbox;
    sandbox.write("a.c", "#include <stdio.h>\nint f(int a)\n{\n    return printf(\"%d\", a);\n}\n");
    sandbox.write("b.c", "int g(int b)\n{\n    return b;\n}\n");
    std::string output = run_on_terminal(sandbox, "knrify -N a.c b.c").output;
    std::vector<std::string> phases;
    int last_reached = 0;
    for (size_t at = output.find("\r["); at != std::string::npos; at = output.find("\r[", at + 1)) {
        size_t end = output.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos) << output;
        std::string shown = output.substr(at + 1, end - at - 1);
        int reached = 0, total = 0;
        char phase[32], name[256];
        ASSERT_EQ(sscanf(shown.c_str(), "[%d/%d] %31s %255s", &reached, &total, phase, name), 4)
            << shown;
        EXPECT_EQ(total, 2) << shown;
        EXPECT_GE(reached, last_reached) << shown;
        EXPECT_TRUE(std::string(name) == "a.c" || std::string(name) == "b.c") << shown;
        last_reached = reached;
        phases.push_back(phase);
    }
    EXPECT_EQ(last_reached, 2) << output;
    EXPECT_NE(std::find(phases.begin(), phases.end(), "converting"), phases.end()) << output;
    EXPECT_NE(sandbox.read("a.c").find("int f(a)\n"), std::string::npos);
}

}  // namespace
