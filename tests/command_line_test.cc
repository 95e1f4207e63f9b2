// The command lines both programs accept and reject.
#include <gtest/gtest.h>

#include "tests/sandbox.h"

namespace {

struct CommandCase {
    const char* command;
    int status;
    std::string errors;  // exact standard error
};

const char ansify_usage[] =
    "ansify: usage 'ansify [ -VqfnkNlgC ] [ -B <dirname> ] [ filename ... ]'\n";
const char knrify_usage[] = "knrify: usage 'knrify [ -VqfnkN ] [ -i <istring> ] [ filename ... ]'\n";

void run_cases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        Sandbox sandbox;
        // knrify with no operands has nothing to do; ansify warns about the
        // library listing, which -B points at an empty directory here.
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.errors, c.errors) << c.command;
    }
}

TEST(CommandLine, KnrifyOptions) {
    std::string usage = knrify_usage;
    run_cases({
        {"knrify", 0, ""},
        {"knrify -q -k -N -n -c '-O2 -DX' -p cc -d sub -x a.c -i '  '", 0, ""},
        {"knrify -v", 0, "knrify: 3.0.2\n"},
        {"knrify --version --quiet --silent --keep --nosave --nochange", 0, "knrify: 3.0.2\n"},
        {"knrify --indent=x --compiler-options -g --file_name=cc2 --directory d --exclude e", 0,
         ""},
        {"knrify --fi cc2 --ind x --nos", 0, ""},
        {"knrify -B x", 33, "knrify: invalid option -- 'B'\n" + usage},
        {"knrify -C", 33, "knrify: invalid option -- 'C'\n" + usage},
        {"knrify -f", 33, "knrify: invalid option -- 'f'\n" + usage},
        {"knrify --force", 33, usage},
        {"knrify --fo", 33, usage},
        {"knrify -p", 33, "knrify: option requires an argument -- 'p'\n" + usage},
        {"knrify --file_name", 33, "knrify: option '--file_name' requires an argument\n" + usage},
        {"knrify --keep=1", 33, "knrify: option '--keep' doesn't allow an argument\n" + usage},
        {"knrify --bogus", 33, "knrify: unrecognized option '--bogus'\n" + usage},
    });
}

TEST(CommandLine, AnsifyOptions) {
    std::string usage = ansify_usage;
    std::string missing = "ansify: warning: missing SYSCALLS file `/nowhere/SYSCALLS.cX'\n";
    run_cases({
        {"ansify -B /nowhere -lgC -qkNn", 0, missing},
        {"ansify -B/nowhere --local --global --c++ -V", 0, "ansify: 3.0.2\n" + missing},
        {"ansify --syscalls-dir=/nowhere/", 0, missing},
        {"ansify -i x", 33, "ansify: invalid option -- 'i'\n" + usage},
        {"ansify --indent x", 33, "ansify: unrecognized option '--indent'\n" + usage},
        {"ansify --force", 33, usage},
        {"ansify -f", 33, "ansify: invalid option -- 'f'\n" + usage},
    });
}

TEST(CommandLine, AmbiguousAbbreviation) {
    Sandbox sandbox;
    RunResult result = sandbox.run("knrify --f");
    EXPECT_EQ(result.status, 33);
    EXPECT_NE(result.errors.find("knrify: option '--f' is ambiguous"), std::string::npos)
        << result.errors;
    EXPECT_TRUE(result.errors.ends_with(knrify_usage)) << result.errors;
}

TEST(CommandLine, OperandsMustEndInDotC) {
    Sandbox sandbox;
    RunResult result = sandbox.run("knrify -p false a.c b.C c.cc sub/");
    EXPECT_EQ(result.status, 33);
    EXPECT_EQ(result.errors,
              "knrify: input file names must have .c suffixes: b.C\n"
              "knrify: input file names must have .c suffixes: c.cc\n"
              "knrify: input file names must have .c suffixes: sub\n" +
                  std::string(knrify_usage));
}

TEST(CommandLine, ProgramNameComesFromTheLastSeparator) {
    Sandbox sandbox;
    for (const char* dir : {"a\\b", "a/b\\c"}) {
        sandbox.run(std::string("mkdir -p '") + dir + "' && cp \"$(command -v knrify)\" '" + dir +
                    "/x\\knr.exe'");
        RunResult result = sandbox.run(std::string("'./") + dir + "/x\\knr.exe' -v");
        EXPECT_EQ(result.errors, "knr.exe: 3.0.2\n") << dir;
    }
    RunResult result = sandbox.run("cp \"$(command -v knrify)\" plain && ./plain -v");
    EXPECT_EQ(result.errors, "plain: 3.0.2\n");
}

TEST(CommandLine, OptionsAfterOperandsUnlessPosixlyCorrect) {
    Sandbox sandbox;
    // The failing compiler driver shows whether -q (no compiling line) took effect.
    RunResult permuted = sandbox.run("knrify a.c -q -p false");
    EXPECT_EQ(permuted.status, 33);
    EXPECT_EQ(permuted.errors.find("compiling"), std::string::npos) << permuted.errors;

    RunResult posix = sandbox.run("POSIXLY_CORRECT=1 knrify -p false a.c -q");
    EXPECT_EQ(posix.status, 33);
    EXPECT_EQ(posix.errors,
              "knrify: input file names must have .c suffixes: -q\n" + std::string(knrify_usage));
}

}  // namespace
