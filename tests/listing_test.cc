// Loading the listings end to end: when the compiler driver runs, which
// listings are kept, what each failure says, and the exit status. The fake
// driver (tests/bin/fakecdrv) logs each run to fakecdrv.log and writes the
// listing from <source>.listing. Runs that compile several files and read
// the log take -j1: compiles made at once write the log in any order.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// Times that order the files of a case.
const time_t old_time = 1000000000;
// Sources are dated middle_time in these cases, so a listing dated new_time counts as newer than
// its source and one dated old_time as older. A listing dated middle_time is exactly as old as its
// source, and the "as old as the source" row expects that to count as fresh.
const time_t middle_time = old_time + 100;
const time_t new_time = old_time + 200;

// The first line of a listing compiled in the sandbox's own directory. Cases join it with lines of
// their own and with closing to build listings that name other headers.
const char header[] = "/* compiled from: . */\n";
// The closing line the driver ends every whole listing with.
const char closing[] = "/* end of listing */\n";
// An old-style declaration with nothing to supply its parameters: neither
// program changes anything for it, so these runs only read listings.
const char a_listing[] =
    "/* compiled from: . */\n"
    "/* a.c:1:OC */ extern int f ();\n"
    "/* end of listing */\n";

// A file written into the sandbox before the command runs. When mtime is nonzero, set_time gives
// the file that age right after it is written.
struct TimedFile {
    std::string name;
    std::string content;
    // Zero means "leave the write's own time", so no case can ask for a time of zero itself.
    time_t mtime;  // 0: as written
};

// One row of a table: the files to write, the shell command run in the sandbox, and everything
// checked afterwards. run_cases reads the fields in the order they are declared here, which is
// also the order of the braces in each row.
struct ListingCase {
    const char* title;
    std::vector<TimedFile> files;
    std::string command;
    // The exit status expected from the whole shell command.
    int status;
    std::string errors;  // exact; "{dir}" stands for the sandbox's name
    // Compared whole, so the order of the lines matters. That is why rows that compile several
    // files and expect a log pass -j1.
    std::string log;     // the fake driver's log; empty when it must not run
    // Paths relative to the sandbox that must exist after the run. absent lists paths that must
    // not exist, so together they show whether a listing was kept or deleted.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Replaces every "{dir}" in text, searching again from the start after each replacement; 5 is the
// length of "{dir}". For example, "{dir}/h.h:3" with dir "/s" becomes "/s/h.h:3".
std::string with_dir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// Sets the access and modification times together to mtime, with zero microseconds. A failed
// ASSERT_EQ returns only from this helper, so run_cases still runs the command and reports what
// follows.
void set_time(const Sandbox& sandbox, const std::string& name, time_t mtime) {
    struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimes((sandbox.dir() + "/" + name).c_str(), times), 0) << name;
}

// Each case gets a fresh Sandbox, so no file or log carries over between rows. SCOPED_TRACE
// attaches the title to every failure, and the EXPECT checks let all mismatches of a row be
// reported.
void run_cases(const std::vector<ListingCase>& cases) {
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const TimedFile& file : c.files) {
            sandbox.write(file.name, file.content);
            // The time is set straight after this file's write, so later writes of other files
            // cannot move it.
            if (file.mtime) set_time(sandbox, file.name, file.mtime);
        }
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, c.status);
        // The messages are compared exactly, so their wording, their order and the final line feed
        // all count.
        EXPECT_EQ(result.errors, with_dir(c.errors, sandbox.dir()));
        EXPECT_EQ(sandbox.read("fakecdrv.log"), c.log);
        for (const std::string& name : c.present) EXPECT_TRUE(sandbox.exists(name)) << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(sandbox.exists(name)) << name;
    }
}

// What the fake driver logs for one compile of a.c. The listing's name is the source's plus "X",
// and the assembly goes to /dev/null. Rows that expect no compile expect an empty log instead.
const std::string compile_a = "-aux-info a.cX -S -o /dev/null a.c\n";

TEST(Listings, AreMadeWhenMissingOrStaleAndKeptOnlyWhenAsked) {
    // The recipe a.c.listing, with no time of its own, is what the fake driver turns into a.cX
    // whenever it runs. Rows without it expect no compile, or the compile fails.
    const TimedFile source = {"a.c", "int f(int a) { return a; }\n", middle_time};
    const TimedFile recipe = {"a.c.listing", a_listing, 0};
    const TimedFile fresh = {"a.cX", a_listing, new_time};
    const TimedFile stale = {"a.cX", a_listing, old_time};
    const std::string compiling = "knrify: compiling `a.c'\n";
    const std::string using_a = "knrify: using existing listing `a.cX'\n";
    // Each row reads: title, files, command, status, errors, log, present, absent. For example,
    // the first row expects one compile in the log and a.cX gone afterwards. Only -k keeps a
    // listing this run made, while a fresh listing that was found on disk stays in every row.
    run_cases({
        {"missing: made, read, deleted", {source, recipe}, "knrify -p fakecdrv a.c", 0, compiling,
         compile_a, {}, {"a.cX"}},
        {"missing, -k: kept", {source, recipe}, "knrify -p fakecdrv -k a.c", 0, compiling,
         compile_a, {"a.cX"}, {}},
        {"missing, -n: made, read, deleted", {source, recipe}, "knrify -p fakecdrv -n a.c", 0,
         compiling, compile_a, {}, {"a.cX"}},
        {"fresh: read as it is", {source, fresh}, "knrify -p fakecdrv a.c", 0, using_a, "",
         {"a.cX"}, {}},
        {"fresh, -k", {source, fresh}, "knrify -p fakecdrv -k a.c", 0, using_a, "", {"a.cX"}, {}},
        {"fresh, -q: read without a word", {source, fresh}, "knrify -q -p fakecdrv a.c", 0, "", "",
         {"a.cX"}, {}},
        {"older than the source: made again, deleted", {source, recipe, stale},
         "knrify -p fakecdrv a.c", 0, compiling, compile_a, {}, {"a.cX"}},
        {"older than the source, -k: made again, kept", {source, recipe, stale},
         "knrify -p fakecdrv -k a.c", 0, compiling, compile_a, {"a.cX"}, {}},
        {"older than a header it names: made again",
         {source,
          {"h.h", "", new_time},
          {"a.cX", std::string(header) + "/* h.h:1:NC */ extern int g (int);\n" + closing,
           middle_time},
          recipe},
         "knrify -p fakecdrv a.c", 0, compiling, compile_a, {}, {"a.cX"}},
        {"older than a header it names, -k: made again, kept",
         {source,
          {"h.h", "", new_time},
          {"a.cX", std::string(header) + "/* h.h:1:NC */ extern int g (int);\n" + closing,
           middle_time},
          recipe},
         "knrify -p fakecdrv -k a.c", 0, compiling, compile_a, {"a.cX"}, {}},
        {"as old as the source: fresh", {source, {"a.cX", a_listing, middle_time}},
         "knrify -p fakecdrv a.c", 0, using_a, "", {"a.cX"}, {}},
        {"empty: never trusted, made again", {source, recipe, {"a.cX", "", new_time}},
         "knrify -p fakecdrv a.c", 0, compiling, compile_a, {}, {"a.cX"}},
        {"empty, -k: made again, kept", {source, recipe, {"a.cX", "", new_time}},
         "knrify -p fakecdrv -k a.c", 0, compiling, compile_a, {"a.cX"}, {}},
        {"made empty: the compiler writes at least a header, so the disk was full",
         {source, {"a.c.listing", "", 0}}, "knrify -p fakecdrv a.c", 33,
         compiling + "knrify: the compiler wrote an empty listing for `a.c'; is the disk full?\n",
         compile_a, {}, {"a.cX"}},
        {"made without its last line feed: cut short",
         {source, {"a.c.listing", "/* compiled from: . */", 0}}, "knrify -p fakecdrv -k a.c", 33,
         compiling +
             "knrify: the compiler wrote a truncated listing for `a.c'; is the disk full?\n",
         compile_a, {}, {"a.cX"}},
        {"a named header that does not exist: made again once",
         {source,
          {"a.cX", std::string(header) + "/* gone.h:1:OC */ extern int g ();\n" + closing,
           new_time},
          {"a.c.listing", std::string(header) + "/* gone.h:1:OC */ extern int g ();\n", 0}},
         "knrify -p fakecdrv a.c", 0,
         "knrify: gone.h: can't get status: No such file or directory\n" + compiling, compile_a,
         {}, {"a.cX"}},
        {"each input file in order, a file named twice read twice",
         {source, recipe, {"b.c", "", middle_time}},
         "knrify -p fakecdrv -q -j1 a.c b.c a.c", 0, "",
         compile_a + "-aux-info b.cX -S -o /dev/null b.c\n" + compile_a, {}, {"a.cX", "b.cX"}},
    });
}

// The source is dated a year ahead of the clock, so it stays newer than any listing made during
// the run. Each row still expects compile_a exactly once in the log.
TEST(Listings, ASourceDatedInTheFutureIsCompiledOnce) {
    // 365 days of 24 × 3600 seconds each, added to the current time.
    const time_t future = time(nullptr) + 365 * 24 * 3600;
    const TimedFile source = {"a.c", "int f(int a) { return a; }\n", future};
    const TimedFile recipe = {"a.c.listing", a_listing, 0};
    run_cases({
        {"no listing", {source, recipe}, "knrify -p fakecdrv a.c", 0, "knrify: compiling `a.c'\n",
         compile_a, {}, {"a.cX"}},
        {"a stale listing", {source, recipe, {"a.cX", a_listing, old_time}},
         "knrify -p fakecdrv -k a.c", 0, "knrify: compiling `a.c'\n", compile_a, {"a.cX"}, {}},
    });
}

// Every row expects status 33. The FAKECDRV_ variables in the command make the fake driver exit
// with a status, die by a signal, or write no listing. The empty source is never parsed, because
// every row fails before conversion.
TEST(Listings, FailuresAreReportedAndCounted) {
    const TimedFile source = {"a.c", "", middle_time};
    // Only the last row lists the recipe. In the others the driver fails or never runs before a
    // listing could be read.
    const TimedFile recipe = {"a.c.listing", a_listing, 0};
    const std::string compiling = "knrify: compiling `a.c'\n";
    run_cases({
        {"driver exits with 1", {source}, "FAKECDRV_EXIT=1 knrify -p fakecdrv a.c", 33,
         compiling + "knrify: fakecdrv exited with status 1\n", compile_a, {}, {"a.cX"}},
        {"driver killed", {source}, "FAKECDRV_SIGNAL=KILL knrify -p fakecdrv a.c", 33,
         compiling + "knrify: subprocess got fatal signal 9 compiling `a.c'\n", compile_a, {}, {"a.cX"}},
        {"-q keeps the failure", {source}, "FAKECDRV_EXIT=2 knrify -q -p fakecdrv a.c", 33,
         "knrify: fakecdrv exited with status 2\n", compile_a, {}, {}},
        {"driver leaves no listing", {source}, "FAKECDRV_NO_LISTING=1 knrify -p fakecdrv a.c", 33,
         compiling + "knrify: fakecdrv wrote no aux info file for `a.c'\n", compile_a, {},
         {"a.cX"}},
        {"no such driver, the other files go on", {source, {"b.c", "", middle_time}},
         "knrify -p no-such-driver a.c b.c", 33,
         compiling +
             "knrify: installation problem, cannot exec `no-such-driver': No such file or "
             "directory\n"
             "knrify: compiling `b.c'\n"
             "knrify: installation problem, cannot exec `no-such-driver': No such file or "
             "directory\n",
         "", {}, {}},
        {"listing is a link: refused before anything is compiled", {source},
         "ln -s a.cX a.cX && knrify -p fakecdrv a.c", 33,
         "knrify: aux info file `a.cX' is not a regular file; `a.c' not converted\n", "", {}, {}},
        {"listing is a directory", {source, {"a.cX/x", "", 0}}, "knrify -p fakecdrv a.c", 33,
         "knrify: aux info file `a.cX' is not a regular file; `a.c' not converted\n", "", {"a.cX"},
         {}},
        {"listing is a FIFO: refused, no hang", {source},
         "mkfifo a.cX && timeout 60 knrify -p fakecdrv a.c", 33,
         "knrify: aux info file `a.cX' is not a regular file; `a.c' not converted\n", "", {"a.cX"},
         {}},
        {"source status unreadable", {{"a.cX", a_listing, new_time}}, "knrify -p fakecdrv a.c",
         33, "knrify: can't get status of source file `a.c': No such file or directory\n", "",
         {"a.cX"}, {}},
        {"a failure does not stop the next file", {source, {"b.c", "", middle_time}, recipe},
         "FAKECDRV_EXIT=3 knrify -p fakecdrv -j1 a.c b.c", 33,
         compiling + "knrify: fakecdrv exited with status 3\n" +
             "knrify: compiling `b.c'\nknrify: fakecdrv exited with status 3\n",
         compile_a + "-aux-info b.cX -S -o /dev/null b.c\n", {}, {}},
    });
}

// The expected logs show what the driver receives. From -c it keeps -D and -I; -O2, -g, -o and -c
// are missing from the log, and out.o stays absent. Only the last -c counts, and a source name
// that begins with '-' is passed as "./-x.c".
TEST(Listings, DriverGetsTheKeptOptionsAndShortNames) {
    run_cases({
        {"options and a subdirectory",
         {{"sub/b.c", "", middle_time}},
         "knrify -p fakecdrv -c '-O2 -DX=1 -g -o out.o -I inc -c' sub/b.c", 0,
         "knrify: compiling `sub/b.c'\n", "-DX=1 -I inc -aux-info sub/b.cX -S -o /dev/null sub/b.c\n",
         {}, {"sub/b.cX", "out.o"}},
        {"a later -c replaces an earlier one, in any order with -p",
         {{"a.c", "", middle_time}}, "knrify -c -DX -c -DY -p fakecdrv a.c", 0,
         "knrify: compiling `a.c'\n", "-DY " + compile_a, {}, {}},
        {"a source name that looks like an option",
         {{"-x.c", "", middle_time}}, "knrify -p fakecdrv -- -x.c", 0,
         "knrify: compiling `./-x.c'\n", "-aux-info ./-x.cX -S -o /dev/null ./-x.c\n", {}, {}},
    });
}

// Short names ignore letter case; the driver must still get the file meant.
TEST(Listings, DriverGetsTheFileMeantWhenShortNamesFoldCase) {
    // Two directories whose names differ only in letter case, each holding an a.c.
    Sandbox sandbox;
    sandbox.write("Work/a.c", "");
    sandbox.write("work/a.c", "");
    // The run starts inside Work and names the other directory's file. PWD is handed over
    // explicitly, with the value cd left in the shell.
    RunResult result = sandbox.run("cd Work && PWD=\"$PWD\" knrify -p fakecdrv ../work/a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    // The driver runs in Work, where its log lands, and gets absolute paths into work. This shows
    // that the name was not resolved to Work/a.c.
    EXPECT_EQ(sandbox.read("Work/fakecdrv.log"), "-aux-info " + sandbox.dir() +
                                                     "/work/a.cX -S -o /dev/null " +
                                                     sandbox.dir() + "/work/a.c\n");
    // The listing went to work/a.cX, not beside the file of the other case.
    EXPECT_FALSE(sandbox.exists("Work/a.cX"));
}

// Every row either makes a broken listing again before any file is edited, or stops with status
// 33. The absent .sav files show that nothing was edited.
TEST(Listings, ABrokenListingIsMadeAnewOrEndsTheRunBeforeAnythingIsEdited) {
    const TimedFile a = {"a.c", "int f(int a) { return a; }\n", middle_time};
    const TimedFile b = {"b.c", "", middle_time};
    // h.h is dated older than the sources, so listings that name it are not stale because of it.
    const TimedFile h = {"h.h", "", old_time};
    run_cases({
        // Found lying about, it is made anew at once; what its lines before
        // the corrupted one filed (a definition to convert) is taken back.
        {"corrupted second listing found",
         {a, {"b.c", "int g(int a) { return a; }\n", middle_time}, {"a.cX", a_listing, new_time},
          {"b.cX",
           std::string(header) + "/* b.c:1:NF */ extern int g (int a); /* (a) int a; */\n" +
               "/* b.c:1:NC */ extern int g (int)\n" + closing,
           new_time}},
         "knrify -p fakecdrv a.c b.c", 0,
         "knrify: using existing listing `a.cX'\n"
         "knrify: aux info file `b.cX' corrupted at line 3; it was not made by this run and is "
         "made anew\n"
         "knrify: compiling `b.c'\n",
         "-aux-info b.cX -S -o /dev/null b.c\n", {"a.cX"}, {"a.sav", "b.sav", "b.cX"}},
        {"a corrupted listing just made", {a, {"a.c.listing", std::string(header) + "bad\n", 0}},
         "knrify -q -p fakecdrv -k a.c", 33,
         "\nknrify: fatal error: aux info file `a.cX' corrupted at line 2\n"
         "knrify: the compiler driver wrote it just now; please report this\n",
         compile_a, {"a.cX"}, {"a.sav"}},
        {"one declaration, two texts",
         {a, b, h,
          {"a.c.listing", std::string(header) + "/* h.h:3:NC */ extern int g (int);\n", 0},
          {"b.c.listing", std::string(header) + "/* h.h:3:NC */ extern int g (long);\n", 0}},
         "knrify -q -p fakecdrv -j1 a.c b.c", 33,
         "{dir}/h.h:3: error: declaration of function `g' takes different forms\n",
         compile_a + "-aux-info b.cX -S -o /dev/null b.c\n", {}, {"a.cX", "b.cX"}},
        {"the same declaration from two sources",
         {a, b, h,
          {"a.c.listing", std::string(header) + "/* h.h:3:NC */ extern int g (int);\n", 0},
          {"b.c.listing", std::string(header) + "/* h.h:3:NC */ extern int g (int);\n", 0}},
         "knrify -q -p fakecdrv -j1 a.c b.c", 0, "",
         compile_a + "-aux-info b.cX -S -o /dev/null b.c\n", {}, {}},
    });
}

// ansify also reads lib/SYSCALLS.cX, located by -B or by CDRV_EXEC_PREFIX. The rows expect it to
// be read after the input files, as the log before the corruption error shows, and never made or
// deleted.
TEST(Listings, AnsifyReadsTheLibraryListingLastAndKeepsIt) {
    const TimedFile a = {"a.c", "int f(int a) { return a; }\n", middle_time};
    const TimedFile library = {"lib/SYSCALLS.cX",
                          "/* compiled from: /usr/src/lib */\n"
                          "/* /usr/include/stdio.h:40:NC */ extern int puts (const char *);\n",
                          old_time};
    // The -v rows have no operands and an empty log. They check only where the library listing is
    // looked for, and that a missing one is just a warning with status 0.
    run_cases({
        {"present: read, not made, not deleted", {a, library, {"a.c.listing", a_listing, 0}},
         "ansify -B lib -p fakecdrv a.c", 0, "ansify: compiling `a.c'\n", compile_a,
         {"lib/SYSCALLS.cX"}, {"a.cX"}},
        {"corrupted: read after the input files",
         {a, {"lib/SYSCALLS.cX", std::string(header) + "/* x.h:1:QC */ extern int p (int);\n",
              old_time}},
         "ansify -q -B lib -p fakecdrv a.c", 33,
         "\nansify: fatal error: aux info file `lib/SYSCALLS.cX' corrupted at line 2\n",
         compile_a, {}, {}},
        // Without operands -v alone has the program run on: the library
        // listing is still read.
        {"missing under the environment's prefix", {},
         "CDRV_EXEC_PREFIX=/opt/cdrv/ ansify -v", 0,
         "ansify: 3.0.2\n"
         "ansify: warning: missing SYSCALLS file `/opt/cdrv/dpmix/3.02/SYSCALLS.cX'\n", "", {},
         {}},
        {"found beside the built program", {}, "unset CDRV_EXEC_PREFIX; ansify -v", 0,
         "ansify: 3.0.2\n", "", {}, {}},
        {"missing beside a program copied elsewhere", {},
         "unset CDRV_EXEC_PREFIX; mkdir bin && cp \"$(command -v ansify)\" bin/ && bin/ansify -v",
         0,
         "ansify: 3.0.2\n"
         "ansify: warning: missing SYSCALLS file `{dir}/lib/cdrv-lib/dpmix/3.02/SYSCALLS.cX'\n",
         "", {}, {}},
        {"-B wins over the environment", {library},
         "CDRV_EXEC_PREFIX=/opt/cdrv/ ansify -v -B lib/", 0, "ansify: 3.0.2\n", "",
         {"lib/SYSCALLS.cX"}, {}},
    });
}

// With -C, ansify renames each .c file named in the listing to .cc, except the library's own
// source. Refused renames raise the status to 33.
TEST(Listings, AnsifyRenamesTheListedCSourcesUnderC) {
    const TimedFile a = {"a.c", "#include \"inc.c\"\n", middle_time};
    const TimedFile inc = {"inc.c", "int g(int b) { return b; }\n", old_time};
    const TimedFile recipe = {"a.c.listing",
                         std::string(header) +
                             "/* inc.c:1:NF */ extern int g (int b); /* (b) int b; */\n"
                             "/* a.c:3:NC */ extern int f (int);\n",
                         0};
    const TimedFile library = {"lib/SYSCALLS.cX",
                          "/* compiled from: . */\n"
                          "/* SYSCALLS.c:2:NC */ extern int puts (const char *);\n",
                          old_time};
    // Present only so that the row can check that lib/SYSCALLS.c keeps its name.
    const TimedFile syscalls_source = {"lib/SYSCALLS.c", "", old_time};
    // In the "failed rename" row inc.c does not exist. The program reports that it can't get the
    // file's status and can't rename it, yet a.c is still renamed.
    run_cases({
        {"-C renames every listed .c file but the library source",
         {a, inc, recipe, library, syscalls_source}, "ansify -q -C -B lib -p fakecdrv a.c", 0, "",
         compile_a, {"a.cc", "inc.cc", "lib/SYSCALLS.c"}, {"a.c", "inc.c"}},
        {"-C -n renames nothing", {a, inc, recipe, library},
         "ansify -q -C -n -B lib -p fakecdrv a.c", 0, "", compile_a, {"a.c", "inc.c"},
         {"a.cc", "inc.cc"}},
        {"an existing .cc file is never replaced",
         {a, inc, recipe, library, syscalls_source, {"a.cc", "keep me\n", 0}},
         "ansify -q -C -B lib -p fakecdrv a.c", 33,
         "ansify: warning: can't rename file `a.c' to `a.cc': File exists\n", compile_a,
         {"a.c", "inc.cc"}, {"inc.c"}},
        {"a failed rename is counted",
         {a, recipe, library}, "ansify -q -C -B lib -p fakecdrv a.c", 33,
         "ansify: inc.c: can't get status: No such file or directory\n"
         "ansify: warning: can't rename file `inc.c' to `inc.cc': No such file or directory\n",
         compile_a, {"a.cc"}, {"a.c"}},
    });
}

// Uses the system compiler cc instead of the fake driver, so the exact text of the listing comes
// from cc.
TEST(Listings, RealCompilerWritesAListingTheProgramsRead) {
    Sandbox sandbox;
    sandbox.write("a.c",
                  "#include <stdio.h>\n"
                  "int f(int a, char *b) { return a + (b != 0); }\n"
                  "int (*h(int a))(double) { return 0; }\n"
                  "static int s() { return 1; }\n"
                  "int main(void) { return f(s(), 0) + puts(\"x\"); }\n");
    // -n converts nothing, and -k keeps a.cX for the checks and the runs that follow.
    RunResult knrify = sandbox.run("knrify -n -k -p cc a.c");
    EXPECT_EQ(knrify.status, 0);
    // One-line definitions convert, parenthesised expressions in their
    // bodies notwithstanding.
    EXPECT_EQ(knrify.errors,
              "knrify: compiling `a.c'\nknrify: would convert file `a.c'\n"
              "knrify: 1 file would be converted: 4 definitions, 0 declarations, 0 inserted; 0 "
              "refused\n");
    // The kept listing must hold h's declaration, whose return type is a pointer to a function,
    // written whole on one line.
    std::string listing = sandbox.read("a.cX");
    EXPECT_NE(listing.find("/* a.c:3:NF */ extern int (*h (int a)) (double); /* (a) int a; */\n"),
              std::string::npos)
        << listing;

    // The kept listing lacks the closing line cdrv ends a listing with,
    // which tells a whole listing from one cut at a line's end: a second run
    // makes it anew.
    RunResult again = sandbox.run("ansify -n -B lib -p cc a.c");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.errors,
              "ansify: listing `a.cX' was cut short; it is made anew\n"
              "ansify: compiling `a.c'\n"
              "ansify: warning: missing SYSCALLS file `lib/SYSCALLS.cX'\n"
              "ansify: would convert file `a.c'\n"
              "ansify: 1 file would be converted: 1 definition, 0 declarations, 0 inserted; 0 "
              "refused\n");
    // Made through cdrv, it is whole, and used as found.
    RunResult made = sandbox.run("knrify -n -k a.c && ansify -n -B lib a.c");
    EXPECT_EQ(made.status, 0);
    EXPECT_NE(made.errors.find("ansify: using existing listing `a.cX'\n"), std::string::npos)
        << made.errors;
    // ansify found the listing on disk and did not delete it.
    EXPECT_TRUE(sandbox.exists("a.cX"));
}

}  // namespace
