// The command lines both programs accept and reject.
#include <gtest/gtest.h>

#include "tests/sandbox.h"

namespace {

// One command run in a fresh sandbox, with the exit status and the whole standard error that
// `run_cases` expects from it.
struct CommandCase {
    const char* command;
    int status;
    std::string errors;  // exact standard error
};

// The options both programs have, after each program's own.
#define COMMON_USAGE                                                                       \
    " [ -c <options> ] [ -p <driver> ] [ -d <dirname> ] [ -x <filename> ] [ -j <jobs> ]" \
    " [ --diff ] [ --check ] [ --listing-types ] [ --no-verify ] [ --std <standard> ]"     \
    " [ --compile-commands <file> ]"                                                     \
    " [ --no-wait ] [ --help ] [ filename ... ]'\n"
// Each program's own flags come before `COMMON_USAGE`. The line ends with a quote and a newline,
// so a case whose output is just this line matches only when the parser printed nothing before it.
const char ansify_usage[] = "ansify: usage 'ansify [ -VqnkNlgC ] [ -B <dirname> ] [ --headers ]" COMMON_USAGE;
const char knrify_usage[] = "knrify: usage 'knrify [ -VqnkN ] [ -i <istring> ]" COMMON_USAGE;

// Each case gets its own `Sandbox`, so a file one command leaves behind cannot change the next. A
// mismatch reports the command that caused it.
void run_cases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        Sandbox sandbox;
        // Without operands a program prints its usage line, unless -v asks
        // for the version: ansify then warns about the library listing,
        // which -B points at an empty directory here. A usage line with no
        // parser message before it shows that every option was taken.
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.errors, c.errors) << c.command;
    }
}

// Only unique prefixes of long options are taken: `--fi`, `--ind` and `--nos` parse like
// `--file_name`, `--indent` and `--nosave`. The version goes to standard error with status 0,
// while a bare usage line ends with status 33.
TEST(CommandLine, KnrifyOptions) {
    std::string usage = knrify_usage;
    run_cases({
        {"knrify", 33, usage},
        {"knrify -q -k -N -n -c '-O2 -DX' -p cc -d sub -x a.c -i '  '", 33, usage},
        {"knrify -v", 0, "knrify: 3.0.2\n"},
        {"knrify --version --quiet --silent --keep --nosave --nochange", 0, "knrify: 3.0.2\n"},
        {"knrify --indent=x --compiler-options -g --file_name=cc2 --directory d --exclude e", 33,
         usage},
        {"knrify --fi cc2 --ind x --nos", 33, usage},
        {"knrify -B x", 33, "knrify: invalid option -- 'B'\n" + usage},
        {"knrify -C", 33, "knrify: invalid option -- 'C'\n" + usage},
        {"knrify -f", 33, "knrify: invalid option -- 'f'\n" + usage},
        {"knrify --force", 33, "knrify: unrecognized option '--force'\n" + usage},
        {"knrify --fo", 33, "knrify: unrecognized option '--fo'\n" + usage},
        {"knrify -p", 33, "knrify: option requires an argument -- 'p'\n" + usage},
        {"knrify --file_name", 33, "knrify: option '--file_name' requires an argument\n" + usage},
        {"knrify --keep=1", 33, "knrify: option '--keep' doesn't allow an argument\n" + usage},
        {"knrify --bogus", 33, "knrify: unrecognized option '--bogus'\n" + usage},
    });
}

// `-B /nowhere`, `-B/nowhere` and `--syscalls-dir=/nowhere/` all give the same warning path, so a
// trailing slash on the directory is not doubled. Grouped flags such as `-lgC` and `-qkNn` parse
// like separate ones.
TEST(CommandLine, AnsifyOptions) {
    std::string usage = ansify_usage;
    std::string missing = "ansify: warning: missing SYSCALLS file `/nowhere/SYSCALLS.cX'\n";
    run_cases({
        {"ansify -B /nowhere -lgC -qkNn", 33, usage},
        {"ansify", 33, usage},
        {"ansify -B/nowhere --local --global --c++ -V", 0, "ansify: 3.0.2\n" + missing},
        {"ansify -v --syscalls-dir=/nowhere/", 0, "ansify: 3.0.2\n" + missing},
        {"ansify -i x", 33, "ansify: invalid option -- 'i'\n" + usage},
        {"ansify --indent x", 33, "ansify: unrecognized option '--indent'\n" + usage},
        {"ansify --force", 33, "ansify: unrecognized option '--force'\n" + usage},
        {"ansify -f", 33, "ansify: invalid option -- 'f'\n" + usage},
    });
}

// `--no` is the start of `--nochange`, `--nosave`, `--no-verify` and `--no-wait`. The test looks
// only for the ambiguity message, then for the usage line at the very end.
TEST(CommandLine, AmbiguousAbbreviation) {
    Sandbox sandbox;
    RunResult result = sandbox.run("knrify --no");
    EXPECT_EQ(result.status, 33);
    EXPECT_NE(result.errors.find("knrify: option '--no' is ambiguous"), std::string::npos)
        << result.errors;
    EXPECT_TRUE(result.errors.ends_with(knrify_usage)) << result.errors;
}

// Every option a program takes, as --help must name it.
const std::vector<std::string> common_option_names = {
    "-V", "-v", "--version", "-q", "--quiet", "--silent", "-n", "--nochange", "-k", "--keep",
    "-N", "--nosave", "-c", "--compiler-options", "-p", "--file_name", "-d", "--directory",
    "-x", "--exclude", "-j", "--jobs", "--diff", "--check", "--listing-types", "--no-verify",
    "--std", "--compile-commands", "--no-wait", "--help"};

TEST(CommandLine, HelpNamesEveryOptionOnStandardOutput) {
    const struct {
        const char* command;
        const char* usage;
        std::vector<std::string> own_options;
        // Options with several names count once. The common ones make 18 lines. `knrify` adds
        // `-i`/`--indent` for 19, and `ansify` adds `-l`, `-g`, `--headers`, `-C` and `-B` for 23.
        size_t option_count;  // the options, each with all its names
    } cases[] = {
        {"ansify --help", ansify_usage,
         {"-l", "--local", "-g", "--global", "--headers", "-C", "--c++", "-B", "--syscalls-dir"}, 23},
        {"knrify --he -q a.c", knrify_usage, {"-i", "--indent"}, 19},
    };
    for (const auto& c : cases) {
        Sandbox sandbox;
        sandbox.write("a.c", "int f(int a) { return a; }\n");
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, 0) << c.command;
        EXPECT_EQ(result.errors, "") << c.command;
        EXPECT_TRUE(result.output.starts_with(c.usage)) << result.output;
        std::vector<std::string> names = common_option_names;
        names.insert(names.end(), c.own_options.begin(), c.own_options.end());
        // After the usage line, one line per option, naming it and its
        // other names.
        std::vector<std::string> lines;
        // `at` is the newline that ends the previous line, and the loop stops once it is the last
        // character of the output. A space is appended to each line so that a name ending the line
        // still has a separator after it.
        size_t at = result.output.find('\n');
        while (at != std::string::npos && at + 1 < result.output.size()) {
            size_t end = result.output.find('\n', at + 1);
            lines.push_back(result.output.substr(at + 1, end - at - 1) + " ");
            at = end;
        }
        EXPECT_EQ(lines.size(), c.option_count) << result.output;
        for (const std::string& line : lines)
            EXPECT_TRUE(line.starts_with("  -") || line.starts_with("      --")) << line;
        for (const std::string& name : names) {
            int lines_naming = 0;
            for (const std::string& line : lines)
                for (const char* after : {",", " ", "="})
                    if (line.find(" " + name + after) != std::string::npos) {
                        lines_naming++;
                        break;
                    }
            EXPECT_EQ(lines_naming, 1) << c.command << ": " << name;
        }
        EXPECT_EQ(sandbox.read("a.c"), "int f(int a) { return a; }\n") << c.command;
        EXPECT_FALSE(sandbox.exists("fakecdrv.log"));
    }
}

// Every bad operand is reported before the usage line, in order, and `a.c` is accepted. The suffix
// test is case-sensitive, so `b.C` fails. `sub/` is named as `sub`.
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

// The name in messages is the text after the last `/` or `\` of the invoked path. For example,
// `a/b\c/x\knr.exe` gives `knr.exe`, and a path with neither gives the whole word.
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

// Options after operands are still read, unless `POSIXLY_CORRECT` is set. Then parsing stops at
// `a.c`, so `-q` becomes an operand and fails the `.c` check.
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
