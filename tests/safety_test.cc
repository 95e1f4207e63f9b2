// Safety end to end: operands that are no regular file are refused before
// anything is compiled, and temporary files that a killed run left behind
// are removed by the next run that replaces the same file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/sandbox.h"

namespace {

TEST(Safety, OperandsThatAreNoRegularFileAreRefusedBeforeCompiling) {
    Sandbox sandbox;
    sandbox.write("b.c", "int f(int a) { return a; }\n");
    sandbox.write("dir.c/x", "");
    // The timeout only keeps a hanging run from stopping the whole suite.
    RunResult result = sandbox.run(
        "mkfifo fifo.c && ln -s /dev/zero zero.c && ln -s fifo.c link.c && "
        "timeout 60 knrify -p fakecdrv fifo.c dir.c zero.c link.c b.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "knrify: `fifo.c' is not a regular file; not converted\n"
              "knrify: `dir.c' is not a regular file; not converted\n"
              "knrify: `zero.c' is not a regular file; not converted\n"
              "knrify: `link.c' is not a regular file; not converted\n"
              "knrify: compiling `b.c'\n");
    EXPECT_EQ(sandbox.read("fakecdrv.log"), "-aux-info b.cX -S -o /dev/null b.c\n");
}

// Every file the programs read whole must be a regular file: a FIFO (or a
// device) is refused before it is opened for reading, which would block.
// The timeout only keeps a hanging run from stopping the whole suite.
TEST(Safety, FIFOsAreRefusedWithoutWaiting) {
    struct Case {
        const char* what;
        const char* command;  // run after the FIFO is made
        const char* fifo;
        int status;
        const char* errors;
        const char* source_kept_in;  // the file that holds a.c's text after the run
    };
    const Case cases[] = {
        {"compilation database", "ansify -p fakecdrv --compile-commands db.json a.c", "db.json",
         33, "ansify: compilation database `db.json' is not a regular file\n", "a.c"},
        {"compilation database in a directory", "knrify -p fakecdrv --compile-commands=build",
         "build/compile_commands.json", 33,
         "knrify: compilation database `build/compile_commands.json' is not a regular file\n", "a.c"},
        {"header whose definition a declaration takes", "ansify -q -p fakecdrv a.c", "h.h", 33,
         "ansify: error reading input file `h.h': not a regular file\n", "a.c"},
        {"header to convert", "knrify -q -p fakecdrv a.c", "h.h", 33,
         // h.h is refused as it is read; a.c is announced once its
         // conversion stands.
         "knrify: `h.h' is not a regular file; not converted\nknrify: converting file `a.c'\n",
         "a.sav"},
        {"save name", "ansify -q -p fakecdrv a.c", "a.sav", 0,
         "ansify: converting file `a.c'\nansify: converting file `h.h'\n"
         "ansify: warning: file `a.c' already saved in `a.sav'; its text before this run is "
         "kept in `a.sav.~1~'\n",
         "a.sav.~1~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const std::string source = "#include \"h.h\"\nextern int h();\nint f(int a) { return h(a); }\n";
        sandbox.write("a.c", source);
        sandbox.write("a.c.listing",
                      "/* compiled from: . */\n"
                      "/* a.c:2:OC */ extern int h (int);\n"
                      "/* h.h:1:OF */ extern int h (int b); /* (b) int b; */\n"
                      "/* h.h:2:NF */ extern int k (int c); /* (c) int c; */\n"
                      "/* a.c:3:NF */ extern int f (int a); /* (a) int a; */\n");
        sandbox.write("h.h", "int h(b) int b; { return b; }\nint k(int c) { return c; }\n");
        sandbox.write("build/x", "");
        RunResult result = sandbox.run(std::string("rm -f ") + c.fifo + " && mkfifo " + c.fifo +
                                       " && timeout 60 " + c.command);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(sandbox.read(c.source_kept_in), source);
    }
}

TEST(Safety, AMissingOperandIsLeftToTheCompile) {
    Sandbox sandbox;
    RunResult result = sandbox.run("knrify -p fakecdrv -q gone.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "knrify: can't get status of source file `gone.c': No such file or directory\n");
    EXPECT_EQ(sandbox.read("fakecdrv.log"), "-aux-info gone.cX -S -o /dev/null gone.c\n");
}

// Temporary files are named ".NAME.PID.tmp-XXXXXX", the copies the check
// compiles ".NAME.KIND.PID.XXXXXX.c" (their listings with an X more). The
// run removes those of the file it converts whose writer is gone, and no
// other.
TEST(Safety, LeftoversOfDeadWritersAreRemoved) {
    Sandbox sandbox;
    const std::string source = "int f(int a) { return a; }\n";
    sandbox.write("a.c", source);
    sandbox.write("b.c", "");
    const char* dead[] = {".a.c.999999999.tmp-AbC123", ".a.c.999999998.tmp-zzzzzz",
                          ".a.c.verify.999999999.AbC123.c", ".a.c.verify.999999999.AbC123.cX"};
    const char* kept[] = {".b.c.999999999.tmp-AbC123", ".a.c.999999999.tmp-short",
                          ".a.c.x999.tmp-AbC123", ".a.c.999999999.tmp-AbC123.sav",
                          ".b.c.verify.999999999.AbC123.c", ".a.c.verify.999999999.AbC123.cc"};
    for (const char* name : dead) sandbox.write(name, "half");
    for (const char* name : kept) sandbox.write(name, "other");
    // The shell that runs the program is a live writer.
    RunResult result = sandbox.run(
        "live=.a.c.$$.tmp-LiVe00 && echo live >$live && knrify -q a.c && cat $live");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "live\n");
    EXPECT_NE(sandbox.read("a.c"), source);
    EXPECT_EQ(sandbox.read("a.sav"), source);
    for (const char* name : dead) EXPECT_FALSE(sandbox.exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(sandbox.exists(name)) << name;
}

// An old-style source and the new text the real compiler's listing gives.
const char old_style[] = "int f(a) int a; { return a + 1; }\n";
const char prototyped[] = "int f(int a) { return a + 1; }\n";

// A link planted at the listing's name, to a file outside the tree or to
// one that does not exist yet, is never written through: not by the
// programs (refused before anything is compiled), not by the driver run by
// itself, and not when it appears while the compile runs.
TEST(Safety, APlantedListingIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* command;  // run in tree/, with tree/s.cX -> ../outside/victim
        int status;
        const char* errors;
    };
    const Case cases[] = {
        {"ansify", "ansify s.c", 33,
         "ansify: aux info file `s.cX' is not a regular file; `s.c' not converted\n"},
        {"knrify -k", "knrify -k s.c", 33,
         "knrify: aux info file `s.cX' is not a regular file; `s.c' not converted\n"},
        {"cdrv alone", "cdrv -aux-info s.cX -S -o /dev/null s.c", 1,
         "cdrv: aux info file `s.cX' is not a regular file; refused\n"},
        {"planted while the driver starts",
         "printf '#!/bin/sh\\nrm -f s.cX && ln -s ../outside/victim s.cX && exec cdrv \"$@\"\\n'"
         " >../plant && chmod +x ../plant && rm s.cX && ansify -q -p ../plant s.c",
         33,
         "cdrv: aux info file `s.cX' is not a regular file; refused\n"
         "ansify: ../plant exited with status 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* target : {"victim", "new"}) {
            Sandbox sandbox;
            sandbox.write("outside/victim", "precious\n");
            sandbox.write("tree/s.c", old_style);
            RunResult result = sandbox.run(std::string("cd tree && ln -s ../outside/") + target +
                                           " s.cX && " + c.command);
            EXPECT_EQ(result.status, c.status) << target;
            EXPECT_EQ(result.errors, c.errors) << target;
            EXPECT_EQ(sandbox.read("outside/victim"), "precious\n") << target;
            EXPECT_FALSE(sandbox.exists("outside/new")) << target;
            EXPECT_EQ(sandbox.read("tree/s.c"), old_style) << target;
        }
    }
}

// A listing found lying about that another user owns may say anything: it
// is made anew, never used.
TEST(Safety, AListingOfAnotherUserIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    Sandbox sandbox;
    sandbox.write("s.c", old_style);
    // Its declaration would have f take a double.
    sandbox.write("s.cX",
                  "/* compiled from: . */\n"
                  "/* s.c:1:OF */ extern int f (double a); /* (a) double a; */\n");
    RunResult result =
        sandbox.run("touch -d '+1 hour' s.cX && chown 65534 s.cX && ansify -k s.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors,
              "ansify: compiling `s.c'\nansify: converting file `s.c'\n"
              "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 0 refused\n");
    EXPECT_EQ(sandbox.read("s.c"), prototyped);
    EXPECT_NE(sandbox.read("s.cX").find("extern int f (int a);"), std::string::npos);
}

// A second run after the user edited the converted file keeps both texts:
// the first save copy, and the text before the second run in a numbered
// one, named even under -q.
TEST(Safety, ASecondRunAfterAnEditKeepsBothTexts) {
    Sandbox sandbox;
    sandbox.write("s.c", old_style);
    RunResult first = sandbox.run("ansify -q s.c");
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::string edited = std::string(prototyped) + "int g(b) int b; { return b; }\n";
    sandbox.write("s.c", edited);
    RunResult second = sandbox.run("ansify -q s.c");
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(second.errors,
              "ansify: converting file `s.c'\n"
              "ansify: warning: file `s.c' already saved in `s.sav'; its text before this run is "
              "kept in `s.sav.~1~'\n");
    EXPECT_EQ(sandbox.read("s.sav"), old_style);
    EXPECT_EQ(sandbox.read("s.sav.~1~"), edited);
    EXPECT_EQ(sandbox.read("s.c"), std::string(prototyped) + "int g(int b) { return b; }\n");
    // A run that changes nothing writes nothing and saves nothing.
    RunResult third = sandbox.run("ansify -q s.c");
    EXPECT_EQ(third.status, 0) << third.errors;
    EXPECT_FALSE(sandbox.exists("s.sav.~2~"));
}

// The compiles of a run end with it: on SIGTERM and on a fatal error the
// program stops the compiles still running and waits for them, so that none
// goes on to write a listing a later run would trust, and removes the
// listings it made. The slow driver records its process id and waits.
TEST(Safety, CompilesStillRunningAreStoppedWithTheRun) {
    struct Case {
        const char* what;
        const char* command;
        int status;
        const char* files;  // what is left in the directory
    };
    const Case cases[] = {
        {"SIGTERM", "knrify -p ./slow b.c & while [ ! -s driver.pid ]; do sleep 0.05; done; "
                    "kill -TERM $!; wait $!",
         128 + 15, "a.c\nb.c\ndriver.pid\nslow\n"},
        {"a fatal error while another compile runs",
         "printf '/* compiled from: . */\\n/* a.c:1:QQ */ bad\\n' >a.c.listing && "
         "knrify -q -j 2 -p ./slow a.c b.c 2>/dev/null",
         33, "a.c\na.c.listing\nb.c\ndriver.pid\nfakecdrv.log\nslow\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write("a.c", old_style);
        sandbox.write("b.c", old_style);
        sandbox.write("slow",
                      "#!/bin/sh\ncase \"$*\" in *a.c) exec fakecdrv \"$@\";; esac\n"
                      "echo $$ >driver.pid\nexec sleep 30\n");
        RunResult result = sandbox.run(std::string("chmod +x slow && (") + c.command +
                                       "); echo $? && kill -0 $(cat driver.pid) 2>/dev/null"
                                       " && echo running; ls -A | grep -v '^[.]std'");
        EXPECT_EQ(result.output, std::to_string(c.status) + "\n" + c.files);
    }
}

// A listing is used only for the source it was made from: a source or a
// header changed within the second after its listing, or a source changed
// while it was compiled, is noticed, and a listing a broken-off run left
// cut short, or a killed run left whole, is made anew.
TEST(Safety, ListingsOfAnotherTextAreNotUsed) {
    struct Case {
        const char* what;
        std::string command;
        int status;
        const char* errors;
    };
    const std::string listing = "printf '/* compiled from: . */\\n/* a.c:1:NF */ extern int f (int a); "
                          "/* (a) int a; */\\n' >";
    const Case cases[] = {
        {"changed half a second after its listing",
         listing + "a.cX && touch -d @1600000000.2 a.cX && "
                    "touch -d @1600000000.7 a.c && knrify -p fakecdrv a.c",
         0, "knrify: compiling `a.c'\n"},
        {"a header it names changed half a second after it",
         "printf '/* compiled from: . */\\n/* h.h:1:NC */ extern int g (int);\\n"
         "/* end of listing */\\n' >a.cX && "
         "touch -d @1600000000 a.c && touch -d @1600000000.2 a.cX && "
         "touch -d @1600000000.7 h.h && knrify -p fakecdrv a.c",
         0, "knrify: compiling `a.c'\n"},
        {"changed while it was compiled",
         "printf '#!/bin/sh\\necho >>a.c\\nexec fakecdrv \"$@\"\\n' >edit && chmod +x edit && "
         "knrify -p ./edit a.c",
         33,
         "knrify: compiling `a.c'\n"
         "knrify: source file `a.c' changed while it was compiled; not converted\n"},
        {"a listing a killed run left: its mark is there, its writer gone",
         listing + "a.cX && touch -d '+1 hour' a.cX && : >.a.cX.mark.999999999.tmp-AbC123 && "
                    "knrify -p fakecdrv a.c && test ! -e .a.cX.mark.999999999.tmp-AbC123",
         0, "knrify: compiling `a.c'\n"},
        {"a listing cut short",
         "printf '/* compiled from: . */\\n/* a.c:1:NF */ ext' >a.cX && touch -d '+1 hour' a.cX && "
         "knrify -p fakecdrv a.c",
         0, "knrify: listing `a.cX' was cut short; it is made anew\nknrify: compiling `a.c'\n"},
        {"a listing cut at a line's end, without the closing line",
         listing + "a.cX && touch -d '+1 hour' a.cX && knrify -p fakecdrv a.c", 0,
         "knrify: listing `a.cX' was cut short; it is made anew\nknrify: compiling `a.c'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write("a.c", prototyped);
        sandbox.write("a.c.listing", "/* compiled from: . */\n");
        sandbox.write("h.h", "int g(int);\n");
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_FALSE(sandbox.exists("a.cX"));
    }
}

// The write phase is all or nothing: when the last of three files cannot be
// replaced (here it changes while the run checks its new text), the two
// renamed before it get their old text back, and none counts as converted.
TEST(Safety, AWritePhaseFailureLeavesEveryFileOld) {
    Sandbox sandbox;
    const std::string names[] = {"a", "b", "c"};
    for (const std::string& name : names)
        sandbox.write(name + ".c", "int " + name + "(x) int x; { return x; }\n");
    sandbox.write("touchy",
                  "#!/bin/sh\ncase \"$*\" in *.c.c.verify.*) touch -d '+1 hour' c.c;; esac\n"
                  "exec cdrv \"$@\"\n");
    RunResult result = sandbox.run("chmod +x touchy && ansify -p ./touchy -q a.c b.c c.c");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "ansify: converting file `a.c'\nansify: converting file `b.c'\n"
              "ansify: converting file `c.c'\n"
              "ansify: file `c.c' was changed by another program while it was converted; it is "
              "left as it is\n"
              "ansify: file `a.c' has its old text again\n"
              "ansify: file `b.c' has its old text again\n");
    for (const std::string& name : names)
        EXPECT_EQ(sandbox.read(name + ".c"), "int " + name + "(x) int x; { return x; }\n");
    RunResult left = sandbox.run("ls -A | grep -v '^[.]std'");
    EXPECT_EQ(left.output, "a.c\na.sav\nb.c\nb.sav\nc.c\nc.sav\ntouchy\n");
}

// -x wins over -C: the excluded file keeps its name; a file name with a
// line feed, which no listing can name, is refused with a clear message.
TEST(Safety, ExcludedFilesKeepTheirNameAndLineFeedsInNamesAreRefused) {
    Sandbox sandbox;
    sandbox.write("a.c", old_style);
    sandbox.write("b.c", old_style);
    sandbox.write("x\ny.c", old_style);
    RunResult result = sandbox.run("ansify -q -C -x b.c a.c b.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(sandbox.read("a.cc"), prototyped);
    EXPECT_EQ(sandbox.read("b.c"), old_style);
    EXPECT_FALSE(sandbox.exists("b.cc"));

    result = sandbox.run("ansify -q \"$(printf 'x\\ny.c')\"");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "ansify: file name `x\ny.c' holds a line feed, which a listing cannot name; not "
              "converted\n");
    EXPECT_EQ(sandbox.read("x\ny.c"), old_style);
}

// On this system a backslash is a character of file names: x\\y.c is one
// file, converted as any other; where no file has the name as given, the
// compile says so and the run fails. A file name with a line feed, here
// given by a line directive, is refused with a message that says so.
TEST(Safety, FileNamesWithABackslashOrALineFeed) {
    struct Case {
        const char* what;
        const char* file;  // written with the old-style source
        const char* command;
        int status;
        const char* errors;  // null: the compiler's own words, not compared
        bool converted;      // file then holds the new text
        const char* left;    // the files in the directory after the run
    };
    const Case cases[] = {
        {"a backslash in an existing file's name", "x\\y.c", "ansify -q 'x\\y.c'", 0,
         "ansify: converting file `x\\y.c'\n", true, "x\\y.c\nx\\y.sav\n"},
        {"a backslash for a directory's slash", "sub/p.c", "ansify -q 'sub\\p.c'", 33, nullptr,
         false, "sub\n"},
        {"a line feed in a name the listing gives", "t.c",
         "printf '#line 1 \"a\\\\nb.c\"\\n' | cat - t.c >u.c && ansify -q u.c", 33,
         "ansify: aux info file `u.cX' names at line 2 a file whose name holds a line feed, "
         "which a listing cannot name; no file is converted\n",
         false, "t.c\nu.c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write(c.file, old_style);
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, c.status);
        if (c.errors) {
            EXPECT_EQ(result.errors, c.errors);
        }
        EXPECT_EQ(sandbox.read(c.file), c.converted ? prototyped : old_style);
        EXPECT_EQ(sandbox.run("ls -A | grep -v '^[.]std'").output, c.left);
    }
}

// A compilation database that gives no file to convert is an error that
// names the database and says why, not a quiet success.
TEST(Safety, ADatabaseThatGivesNoInputIsAnError) {
    struct Case {
        const char* what;
        const char* entries;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "[]",
         "holds no entry with \"directory\", \"file\" and \"command\" or \"arguments\""},
        {"no usable entry", "[{\"file\": \"a.c\"}, 7]",
         "holds no entry with \"directory\", \"file\" and \"command\" or \"arguments\""},
        {"no C source", "[{\"directory\": \".\", \"file\": \"a.cpp\", \"command\": \"c++ -c a.cpp\"}]",
         "names no C source (a file ending in `.c')"},
        {"C sources elsewhere only",
         "[{\"directory\": \"/elsewhere\", \"file\": \"a.c\", \"command\": \"cc -c a.c\"}]",
         "names no C source below its own directory or in a -d directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write("build/compile_commands.json", c.entries);
        sandbox.write("build/a.c", old_style);
        RunResult result = sandbox.run("knrify -q -p fakecdrv --compile-commands build");
        EXPECT_EQ(result.status, 33);
        EXPECT_EQ(result.errors, std::string("knrify: compilation database "
                                             "`build/compile_commands.json' ") +
                                     c.why + "; nothing converted\n");
        EXPECT_FALSE(sandbox.exists("fakecdrv.log"));
    }
}

// A rewritten file keeps its owner and group, which only root can give.
TEST(Safety, ARewrittenFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    Sandbox sandbox;
    sandbox.write("s.c", old_style);
    RunResult result = sandbox.run("chown 65534:65534 s.c && ansify -q s.c && "
                                   "stat -c '%u:%g' s.c s.sav");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "65534:65534\n65534:65534\n");
    EXPECT_EQ(sandbox.read("s.c"), prototyped);
}

}  // namespace
