// What a run does to the files it writes, end to end through the real
// compiler: a file keeps what it is (its other names, its link, its lack of
// write permission, its group), a header that is a FIFO ends its compile
// after a bound, and two runs in one directory take turns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/sandbox.h"

namespace {

const std::string prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

const char old_style[] = "int f(a) int a; { return a + 1; }\n";
const char prototyped[] = "int f(int a) { return a + 1; }\n";

// The files left in the sandbox, with the target of each link.
const char listing_command[] =
    "; for f in $(ls -A | grep -v '^[.]std'); do "
    "if [ -L $f ]; then echo \"$f -> $(readlink $f)\"; else echo $f; fi; done";

TEST(RunFiles, FilesKeepWhatTheyAre) {
    struct Case {
        const char* what;
        const char* setup;    // run after s.c is written with the old-style text
        const char* options;  // of ansify, before s.c
        int status;
        const char* message;  // a line of standard error the run must print
        const char* files;    // what is left, links with their targets
        const char* check;    // a command whose output is then expected
        const char* output;
    };
    const Case cases[] = {
        {"a second name sees the new text; the save copy is a copy",
         "ln s.c other.c", "", 0, "ansify: converting file `s.c'\n", "other.c\ns.c\ns.sav\n",
         "cat other.c && stat -c %h s.c s.sav && cat s.sav", "int f(int a) { return a + 1; }\n2\n1\n"
         "int f(a) int a; { return a + 1; }\n"},
        {"a save copy a killed run left as a second name keeps the old text",
         "ln s.c s.sav", "", 0, nullptr, "s.c\ns.sav\n", "cat s.sav && stat -c %h s.c",
         "int f(a) int a; { return a + 1; }\n1\n"},
        {"-C renames a link's target and keeps the link pointing at it",
         "mkdir real && mv s.c real/t.c && ln -s real/t.c s.c", "-C", 0, nullptr,
         "real\ns.cc -> real/t.cc\ns.sav\n", "cat s.cc && ls real",
         "int f(int a) { return a + 1; }\nt.cc\n"},
        {"a file its owner may not write is left as it is", "chmod 444 s.c", "", 0,
         "ansify: `s.c' is not writable by its owner; left as it is\n", "s.c\n", "cat s.c",
         "int f(a) int a; { return a + 1; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write("s.c", old_style);
        RunResult result = sandbox.run(std::string(c.setup) + " && " + prefix + "ansify -q " +
                                       c.options + " s.c");
        EXPECT_EQ(result.status, c.status) << result.errors;
        if (c.message) {
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
        EXPECT_EQ(sandbox.run(std::string(":") + listing_command).output, c.files);
        EXPECT_EQ(sandbox.run(c.check).output, c.output);
    }
}

// A group the user is not in cannot be given to the new file: the warning
// names it. The run is made as an unprivileged user, which needs root.
TEST(RunFiles, AGroupThatCannotBeKeptIsNamed) {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    Sandbox sandbox;
    sandbox.write("s.c", old_style);
    RunResult result = sandbox.run(
        "chmod 777 . && chown 65534:0 s.c && chmod 664 s.c && " + prefix +
        "setpriv --reuid=65534 --regid=65534 --clear-groups ansify -q s.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.errors.find("ansify: warning: file `s.c' cannot keep its group `root' (this "
                                 "user is not in it); its new text has another group\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(sandbox.read("s.c"), prototyped);
}

// A header that is a FIFO, which no one writes, would hold the compile for
// ever: it is ended after the bound, here two seconds, with a message that
// names the file.
TEST(RunFiles, ACompileThatReadsNothingIsEndedAfterTheBound) {
    Sandbox sandbox;
    sandbox.write("s.c", std::string("#include \"fifo.h\"\n") + old_style);
    RunResult result = sandbox.run("mkfifo fifo.h && " + prefix +
                                   "ANSIFY_STALL_SECONDS=2 timeout 60 ansify -q s.c; echo $?");
    EXPECT_EQ(result.output, "33\n");
    EXPECT_NE(result.errors.find("ansify: compiling `s.c' made no progress for 2 s (does it read "
                                 "a FIFO?); it was ended\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(sandbox.read("s.c"), std::string("#include \"fifo.h\"\n") + old_style);
    EXPECT_EQ(sandbox.run("ls -A | grep -v '^[.]std'").output, "fifo.h\ns.c\n");
}

// Two runs on the same files started together: one waits for the other,
// and the tree ends as one run leaves it.
TEST(RunFiles, TwoRunsTakeTurns) {
    const std::string header = "extern int scale();\n";
    auto source = [](const std::string& name) {
        return "#include \"defs.h\"\n\nint " + name + "(x)\n    int x;\n{\n    return scale(x);\n}\n";
    };
    const std::string scale =
        "#include \"defs.h\"\n\nint scale(x)\n    int x;\n{\n    return 2 * x;\n}\n";
    const std::string command = prefix + "ansify -q -N s.c a.c b.c";
    Sandbox clean;
    clean.write("defs.h", header);
    clean.write("s.c", scale);
    for (const char* name : {"a", "b"}) clean.write(std::string(name) + ".c", source(name));
    ASSERT_EQ(clean.run(command).status, 0);
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        Sandbox sandbox;
        sandbox.write("defs.h", header);
        sandbox.write("s.c", scale);
        for (const char* name : {"a", "b"}) sandbox.write(std::string(name) + ".c", source(name));
        RunResult result = sandbox.run("(" + command + " 2>one; echo $? >one.status) & " +
                                       command + " 2>two; echo $? >two.status; wait");
        EXPECT_EQ(sandbox.read("one.status"), "0\n") << sandbox.read("one");
        EXPECT_EQ(sandbox.read("two.status"), "0\n") << sandbox.read("two");
        for (const char* log : {"one", "two"}) {
            std::string errors = sandbox.read(log);
            EXPECT_EQ(errors.find("can't"), std::string::npos) << errors;
            EXPECT_EQ(errors.find("File exists"), std::string::npos) << errors;
        }
        for (const char* name : {"defs.h", "s.c", "a.c", "b.c"})
            EXPECT_EQ(sandbox.read(name), clean.read(name)) << name;
        EXPECT_EQ(sandbox.run("ls -A | grep -v '^[.]std'").output,
                  "a.c\nb.c\ndefs.h\none\none.status\ns.c\ntwo\ntwo.status\n");
    }
}

// A run that finds the directory taken waits, saying so, or under
// --no-wait fails at once without compiling anything.
TEST(RunFiles, ARunWaitsForTheDirectoryOrFailsAtOnce) {
    struct Case {
        const char* options;
        int status;
        const char* errors;
        const char* text;  // s.c after the run
    };
    const Case cases[] = {
        {"", 0,
         "ansify: waiting for another run in `.' to end\nansify: converting file `s.c'\n",
         prototyped},
        {"--no-wait", 33, "ansify: another run is converting files in `.'; nothing converted\n",
         old_style},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Sandbox sandbox;
        sandbox.write("s.c", old_style);
        RunResult result = sandbox.run(
            "(flock .ansify-knrify.lock sh -c 'touch held; sleep 2') & "
            "while [ ! -e held ]; do sleep 0.05; done; rm held; " +
            prefix + "ansify -q -N " + c.options + " s.c; status=$?; wait; exit $status");
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(sandbox.read("s.c"), c.text);
    }
}

}  // namespace
