// The check's own failures end to end: a compile of the check that fails
// for a reason other than the diagnostics of its text (a full disk, a
// compiler that says nothing, a failed wait or seek) is an error that
// names the reason, and the run then writes no file at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

const std::string prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

const char a_old[] = "int one(a)\n    int a;\n{\n    return a;\n}\n";
const char a_new[] = "int one(int a)\n{\n    return a;\n}\n";
// Under -g the place for the declaration of strlen is asked of the compiler.
const char c_old[] = "int two(b)\n    char *b;\n{\n    return strlen(b);\n}\n";

// A driver that runs cdrv, except for the compiles whose arguments match
// the pattern, where it does what the case says instead.
std::string failing_driver(const char* pattern, const char* instead) {
    return std::string("#!/bin/sh\ncase \"$*\" in ") + pattern + ")\n" + instead +
           "\n;;\nesac\nexec cdrv \"$@\"\n";
}

TEST(CheckFailure, ACompileThatFailsForAReasonOfItsOwnStopsEveryWrite) {
    struct Case {
        const char* what;
        const char* pattern;  // the compiles that fail
        const char* instead;
        const char* reason;  // as the run quotes it
    };
    const Case cases[] = {
        {"the check's compile says nothing", "*.c.c.verify.*", "exit 1",
         "it exited with status 1 and said nothing"},
        {"the disk is full, said at a line", "*.c.c.verify.*",
         "echo 'c.c:3:1: fatal error: error writing to c.s: No space left on device' >&2; exit 1",
         "c.c:3:1: fatal error: error writing to c.s: No space left on device"},
        {"the compiler's own error", "*.c.c.verify.*",
         "echo \"cc1: error: unrecognized command-line option '-Wx'\" >&2; exit 1",
         "cc1: error: unrecognized command-line option '-Wx'"},
        {"the driver cannot mend a listing", "*.c.c.verify.*",
         "echo \"cdrv: error writing file \\`x': No space left on device\" >&2; exit 1",
         "cdrv: error writing file `x': No space left on device"},
        {"a probe asked before the conversion", "*.c.c.probe.*", "exit 4",
         "it exited with status 4 and said nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.write("a.c", a_old);
        sandbox.write("c.c", c_old);
        sandbox.write("driver", failing_driver(c.pattern, c.instead));
        RunResult result =
            sandbox.run("chmod +x driver && " + prefix + "ansify -q -g -p ./driver a.c c.c");
        EXPECT_EQ(result.status, 33);
        EXPECT_NE(result.errors.find(std::string("ansify: the compiler failed while checking `c.c': ") +
                                     c.reason + "\n"),
                  std::string::npos)
            << result.errors;
        EXPECT_NE(result.errors.find("ansify: the compiler's check failed; no file is written\n"),
                  std::string::npos)
            << result.errors;
        // a.c passed its check, yet stays as it was: the run writes all or nothing.
        EXPECT_EQ(sandbox.read("a.c"), a_old);
        EXPECT_EQ(sandbox.read("c.c"), c_old);
        EXPECT_EQ(sandbox.run("ls -A | grep -v '^[.]std'").output, "a.c\nc.c\ndriver\n");
    }
}

// A failed wait for a compile, or a failed seek in the file its messages
// went to, is an error of the run: the run ends as a clean run does, or
// with status 33; never with status 0 and another outcome. Where the call
// belonged to the compiler's check, every file stays as it was; where it
// belonged to a listing, that file alone is not converted.
TEST(CheckFailure, AFailedWaitOrSeekIsAnError) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized program cannot preload the fault-injection library";
#endif
    Sandbox sandbox;
    ASSERT_TRUE(build_fault_shim(sandbox));
    // The call of strlen is declared by the include that -g inserts.
    const std::string b_old = "int size(s)\n    char *s;\n{\n    return strlen(s);\n}\n";
    auto reset = [&] {
        sandbox.write("a.c", a_old);
        sandbox.write("b.c", b_old);
        sandbox.run("rm -f a.sav b.sav counts");
    };
    reset();
    RunResult clean = sandbox.run(prefix + "LD_PRELOAD=./shim.so FAULT_PROCESS=ansify "
                                           "FAULT_COUNT_FILE=counts ansify -q -g a.c b.c");
    ASSERT_EQ(clean.status, 0) << clean.errors;
    const std::string a_clean = sandbox.read("a.c"), b_clean = sandbox.read("b.c");
    ASSERT_EQ(a_clean, a_new);
    ASSERT_NE(b_clean.find("#include <string.h>"), std::string::npos) << b_clean;
    const std::string counts = sandbox.read("counts");
    int check_failures = 0;
    for (const char* kind : {"waitpid", "lseek"}) {
        size_t at = counts.find(std::string(kind) + " ");
        ASSERT_NE(at, std::string::npos) << counts;
        int count = atoi(counts.c_str() + at + strlen(kind) + 1);
        ASSERT_GT(count, 0) << kind;
        for (int n = 1; n <= count; n++) {
            SCOPED_TRACE(std::string(kind) + " #" + std::to_string(n) + " fails");
            reset();
            RunResult result = sandbox.run(prefix + "LD_PRELOAD=./shim.so FAULT_PROCESS=ansify "
                                                    "FAULT_CALL=" + kind + " FAULT_NTH=" +
                                           std::to_string(n) + " ansify -q -g a.c b.c");
            if (result.status == 0) {
                EXPECT_EQ(result.errors, clean.errors);
                EXPECT_EQ(sandbox.read("a.c"), a_clean);
                EXPECT_EQ(sandbox.read("b.c"), b_clean);
                continue;
            }
            EXPECT_EQ(result.status, 33) << result.errors;
            bool checking = result.errors.find("ansify: the compiler's check failed; no file is "
                                               "written\n") != std::string::npos;
            check_failures += checking;
            std::string a = sandbox.read("a.c"), b = sandbox.read("b.c");
            EXPECT_TRUE(a == a_old || (!checking && a == a_clean)) << result.errors;
            EXPECT_TRUE(b == b_old || (!checking && b == b_clean)) << result.errors;
        }
    }
    EXPECT_GT(check_failures, 0);
}

// A small file system, mounted for the test, filled up to leave from 4 to
// 40 KiB: the run converts everything, or ends with status 33, says that
// there is no space, and leaves every file as it was; it never ends with
// status 0 after holding something back. With a few KiB free the
// compiler's check itself finds no room.
TEST(CheckFailure, AFullDiskIsAnErrorNeverARefusal) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    std::vector<File> files = {
        {"defs.h", "extern int scale();\n"},
        {"s.c", "#include \"defs.h\"\n\nint scale(x)\n    int x;\n{\n    return 2 * x;\n}\n"}};
    for (const char* name : {"a", "b", "c"})
        files.push_back({std::string(name) + ".c",
                         "#include \"defs.h\"\n\nint " + std::string(name) +
                             "(x)\n    int x;\n{\n    return scale(x);\n}\n"});
    const std::string command = prefix + "ansify -q -N s.c a.c b.c c.c";
    Sandbox clean;
    for (const File& file : files) clean.write(file.name, file.content);
    RunResult converted = clean.run(command);
    ASSERT_EQ(converted.status, 0) << converted.errors;
    int failed = 0;
    for (int free_kib = 4; free_kib <= 40; free_kib += 4) {
        SCOPED_TRACE(std::to_string(free_kib) + " KiB free");
        Sandbox sandbox;
        ASSERT_EQ(sandbox.run("mkdir fs && mount -t tmpfs -o size=64k tmpfs fs").status, 0);
        for (const File& file : files) sandbox.write("fs/" + file.name, file.content);
        RunResult result = sandbox.run(
            "cd fs && avail=$(df -k --output=avail . | tail -1) && "
            "dd if=/dev/zero of=fill bs=1k count=$((avail - " + std::to_string(free_kib) +
            ")) 2>/dev/null; " + command);
        std::vector<std::string> after;
        for (const File& file : files) after.push_back(sandbox.read("fs/" + file.name));
        EXPECT_EQ(sandbox.run("umount fs").status, 0);
        for (size_t i = 0; i < files.size(); i++) {
            const std::string& expected =
                result.status == 0 ? clean.read(files[i].name) : files[i].content;
            EXPECT_EQ(after[i], expected) << files[i].name;
        }
        if (result.status == 0) {
            EXPECT_EQ(result.errors.find("left as it is"), std::string::npos) << result.errors;
            continue;
        }
        EXPECT_EQ(result.status, 33) << result.errors;
        EXPECT_NE(result.errors.find("No space left on device"), std::string::npos)
            << result.errors;
        failed += result.errors.find("the compiler failed while checking") != std::string::npos;
    }
    EXPECT_GT(failed, 0);
}

}  // namespace
