/*
 * Checks the compilation-database functions on fixed inputs: shell-style splitting of command
 * strings, filtering a compile's words down to its preprocessor and language options, and reading
 * a database written to a temporary directory. The last test follows the whole path.
 * read_compilation_database builds the entries, find_entry picks a file's first entry, and
 * entry_command merges that entry's options into a base command. The test removes the file and
 * directory it created.
 */
#include "listing/compile_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace {

using Words = std::vector<std::string>;

TEST(CompileCommands, SplitsACommandLineAsTheShellDoes) {
    struct Case {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {"  cc  -c\tx.c \n", {"cc", "-c", "x.c"}},
        {"cc -DMSG='a b' x.c", {"cc", "-DMSG=a b", "x.c"}},
        {"cc \"-DQ=\\\"q\\\"\" -DS=\\\"s\\\"", {"cc", "-DQ=\"q\"", "-DS=\"s\""}},
        {"cc \"a\\b\" 'c\\d' e\\ f", {"cc", "a\\b", "c\\d", "e f"}},
        {"cc '' \"\"", {"cc", "", ""}},
    };
    // Each case's text goes into the failure message, so a failing input can be told from the
    // others.
    for (const Case& c : cases) EXPECT_EQ(split_command_line(c.text), c.words) << c.text;
}

// The first word always stands for the compiler, so a lone "-DA" keeps nothing. An option whose
// argument is missing at the end ("-I") is dropped, not kept bare.
TEST(CompileCommands, KeepsThePreprocessorAndLanguageOptions) {
    struct Case {
        Words words;
        Words kept;
    } cases[] = {
        {{"cc", "-c", "x.c", "-o", "x.o"}, {}},
        {{"cc", "-I", "inc", "-Iinc2", "-D", "A=1", "-DB", "-U", "C", "-UD"},
         {"-I", "inc", "-Iinc2", "-D", "A=1", "-DB", "-U", "C", "-UD"}},
        {{"gcc", "-std=c89", "-ansi", "-include", "cfg.h", "-imacros", "m.h", "-isystem", "s",
          "-iquote", "q", "-idirafter", "d", "-nostdinc", "-m32", "-funsigned-char", "-pthread"},
         {"-std=c89", "-ansi", "-include", "cfg.h", "-imacros", "m.h", "-isystem", "s", "-iquote",
          "q", "-idirafter", "d", "-nostdinc", "-m32", "-funsigned-char", "-pthread"}},
        {{"cc", "-MD", "-MF", "x.d", "-MT", "x.o", "-MQ", "y", "-MMD", "-MP", "-DA"}, {"-DA"}},
        {{"cc", "-O2", "-g", "-fPIC", "-Wall", "-Werror", "-x", "c", "-Wp,-DX", "-DA"}, {"-DA"}},
        {{"cc", "-Xpreprocessor", "-DX", "--param", "a=1", "-L", "lib", "-l", "m", "-DA"},
         {"-DA"}},
        {{"cc", "-DA", "-I"}, {"-DA"}},
        {{"-DA"}, {}},
    };
    for (const Case& c : cases) {
        std::string text;
        // The joined text only labels a failure and is never parsed.
        for (const std::string& word : c.words) text += word + " ";
        EXPECT_EQ(kept_options(c.words), c.kept) << text;
    }
}

TEST(CompileCommands, ReadsTheEntriesOfADatabase) {
    // mkdtemp rewrites the XXXXXX in place, so the array must be writable, and afterwards it holds
    // the real directory name.
    char directory[] = "/tmp/compile-commands.XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    std::string base = directory;
    // Six elements, of which three are kept. The c.c entry (no command or arguments), the bare 7
    // and the d.c entry (no directory) are all left out. The two b.c entries test that the first
    // one counts.
    std::ofstream(base + "/compile_commands.json")
        << "[{\"directory\": \"build\", \"file\": \"../src/a.c\", \"command\": \"cc -DA -c ../src/a.c\"},\n"
           " {\"directory\": \"/abs\", \"file\": \"b.c\", \"arguments\": [\"cc\", \"-I\", \"x y\"]},\n"
           " {\"directory\": \"/abs\", \"file\": \"b.c\", \"arguments\": [\"cc\", \"-DSECOND\"]},\n"
           " {\"directory\": \"/abs\", \"file\": \"c.c\"},\n"
           " 7, {\"file\": \"d.c\", \"command\": \"cc\"}]\n";
    CompilationDatabase database = read_compilation_database(directory);
    EXPECT_EQ(database.directory, base);
    ASSERT_EQ(database.entries.size(), 3u);
    // "build" and "../src/a.c" resolve against the database's own directory: base/build, then
    // base/build/../src/a.c normalised to base/src/a.c.
    EXPECT_EQ(database.entries[0].file, base + "/src/a.c");
    EXPECT_EQ(database.entries[0].directory, base + "/build");
    // "cc", "-c" and the source name are dropped, which leaves only -DA.
    EXPECT_EQ(database.entries[0].options, Words({"-DA"}));
    // A word from "arguments" stays whole even though it holds a space.
    EXPECT_EQ(database.entries[1].options, Words({"-I", "x y"}));
    // The first entry of a file counts.
    const DatabaseEntry* b = find_entry(database, "/abs/b.c");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->options, Words({"-I", "x y"}));
    // c.c had no command, so it has no entry.
    EXPECT_EQ(find_entry(database, "/abs/c.c"), nullptr);

    CompileCommand base_command{{"cdrv", "-DFROM_C"}, ""};
    CompileCommand command = entry_command(base_command, *b);
    // The driver comes first, then the entry's options, then base's remaining words. FROM_C stands
    // last, where it overrides the entry.
    EXPECT_EQ(command.words, Words({"cdrv", "-I", "x y", "-DFROM_C"}));
    EXPECT_EQ(command.directory, "/abs");
    // rmdir removes only an empty directory, so the database file goes first.
    EXPECT_EQ(unlink((base + "/compile_commands.json").c_str()), 0);
    EXPECT_EQ(rmdir(directory), 0);
}

}  // namespace
