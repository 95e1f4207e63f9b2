// The text ansify writes, as a maintainer would have written it, end to
// end through cdrv and the system compiler: each parameter's comments in
// the new header beside it, the white space of types made single blanks,
// `register' in the definitions only. The converted text must compile to
// the same code as the old one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// The prefix ends in a blank so a command can follow it directly; it sets CDRV_EXEC_PREFIX for
// that one command only, and BINARY_DIR must be a string literal macro for the concatenation to
// compile.
const std::string cdrv_prefix = "CDRV_EXEC_PREFIX='" BINARY_DIR "/lib/cdrv-lib/' ";

// A file left out of expected is never read back, so its converted text goes unchecked.
struct LayoutCase {
    const char* title;
    std::vector<File> files;     // a.c, and the headers it includes
    std::vector<File> expected;  // the same files afterwards
};

// Converts the case's files, then compiles the old a.c and the new one to
// assembly: the code must be the same.
void run_layout_case(const LayoutCase& c) {
    // Each case's failures carry its title, because several cases share one test.
    SCOPED_TRACE(c.title);
    Sandbox sandbox;
    // Every file is written twice: the copy under new/ is converted in place, and the one under
    // old/ stays as the reference for the assembly comparison.
    for (const File& file : c.files) {
        sandbox.write("new/" + file.name, file.content);
        sandbox.write("old/" + file.name, file.content);
    }
    // The command runs inside new/, so a.c finds included headers such as h.h beside it, and only
    // the new copies can change.
    RunResult result = sandbox.run("cd new && " + cdrv_prefix + "ansify -q -N a.c");
    EXPECT_EQ(result.status, 0) << result.errors;
    // A case with a wrong expected text still goes on to the assembly check, so one run reports
    // both kinds of failure.
    for (const File& file : c.expected) EXPECT_EQ(sandbox.read("new/" + file.name), file.content);
    // Both compiles use gnu89, which takes the old-style definitions and the prototypes alike.
    // Fixing __LINE__ at 0 keeps moved lines out of the code, and the warning flag quiets the
    // redefinition of that builtin.
    const std::string assemble =
        "cc -std=gnu89 -O2 -g0 -S -D__LINE__=0 -Wno-builtin-macro-redefined -o a.s a.c";
    RunResult before = sandbox.run("cd old && " + assemble);
    RunResult after = sandbox.run("cd new && " + assemble);
    // If the old text does not compile there is nothing to compare against, so the case stops
    // here; a failure of the new text is only recorded, and the comparison still runs.
    ASSERT_EQ(before.status, 0) << before.errors;
    EXPECT_EQ(after.status, 0) << after.errors;
    // Lines holding .file are dropped from both listings; every other line of the assembly must
    // match.
    EXPECT_EQ(sandbox.run("grep -v '\\.file' old/a.s").output,
              sandbox.run("grep -v '\\.file' new/a.s").output);
}

TEST(Layout, CommentedParametersOneToALineAlignedInTheFilesStyle) {
    // Continuation lines line up under the first parameter. `table_add(' is 10 columns wide, so
    // the first case indents with one tab (8 columns) and then two blanks. The second case shows
    // `int twice(', also 10 columns, and the file has no tabs, so it uses ten blanks.
    const LayoutCase cases[] = {
        {"a file indented with tabs: tabs, then blanks to the column",
         {{"a.c",
           "struct table { int n; };\n"
           "int\n"
           "table_add(tab, count, name)\n"
           "\tstruct table *tab;\t/* the table */\n"
           "\tint count;\t\t/* lines seen */\n"
           "\tchar *name;\n"
           "{\n"
           "\treturn tab->n + count + *name;\n"
           "}\n"}},
         {{"a.c",
           "struct table { int n; };\n"
           "int\n"
           "table_add(struct table *tab, /* the table */\n"
           "\t  int count, /* lines seen */\n"
           "\t  char *name)\n"
           "{\n"
           "\treturn tab->n + count + *name;\n"
           "}\n"}}},
        {"a return type written in front moves the column",
         {{"a.c",
           "twice(n, m)\n"
           "    int n; /* doubled */\n"
           "    int m;\n"
           "{\n"
           "    return n * 2 + m;\n"
           "}\n"}},
         {{"a.c",
           "int twice(int n, /* doubled */\n"
           "          int m)\n"
           "{\n"
           "    return n * 2 + m;\n"
           "}\n"}}},
        {"a file indented with blanks; comments above, beside and after",
         {{"a.c",
           "static long\n"
           "scale(value, shift, free_it) /* value << shift */\n"
           "    long value;\n"
           "    /* how far */\n"
           "    int shift;\n"
           "    char *free_it;      /* null: free() */\n"
           "    /* no more */\n"
           "{\n"
           "    return free_it ? value : value << shift;\n"
           "}\n"
           "long use(v) long v; { return scale(v, 2, (char *) 0); }\n"}},
         {{"a.c",
           "static long\n"
           "scale(long value,\n"
           "      int shift, /* how far */\n"
           "      char *free_it) /* null: free() */ /* value << shift */\n"
           "    /* no more */\n"
           "{\n"
           "    return free_it ? value : value << shift;\n"
           "}\n"
           "long use(long v) { return scale(v, 2, (char *) 0); }\n"}}},
        {"no comment: one line, and no line of blanks left",
         {{"a.c",
           "int\n"
           "add(a, b)\n"
           "\n"
           "    int a;\n"
           "\n"
           "    int b;\n"
           "\n"
           "{\n"
           "    return a + b;\n"
           "}\n"}},
         {{"a.c",
           "int\n"
           "add(int a, int b)\n"
           "{\n"
           "    return a + b;\n"
           "}\n"}}},
    };
    // run_layout_case gives each case its own sandbox, so an ASSERT that ends one case does not
    // stop the cases after it.
    for (const LayoutCase& c : cases) run_layout_case(c);
}

TEST(Layout, TypesWithSingleBlanksAndRegisterInDefinitionsOnly) {
    // In the second case the header's declarations gain parameter types without `register'. The
    // definitions keep it as written, including the REG macro, and a parameter declared with
    // nothing but `register' receives `int'.
    const LayoutCase cases[] = {
        {"runs of white space inside types",
         {{"a.c",
           "typedef unsigned short u_short;\n"
           "struct heads { int n; };\n"
           "int scale();\n"
           "int\n"
           "scale(ceil, hdr)\n"
           "u_short\t\tceil;\n"
           "struct heads   *hdr;\n"
           "{\n"
           "    return ceil + hdr->n;\n"
           "}\n"}},
         {{"a.c",
           "typedef unsigned short u_short;\n"
           "struct heads { int n; };\n"
           "int scale(u_short ceil, struct heads *hdr);\n"
           "int\n"
           "scale(u_short ceil, struct heads *hdr)\n"
           "{\n"
           "    return ceil + hdr->n;\n"
           "}\n"}}},
        {"register, spelled out or by a macro, stays in the definition only",
         {{"h.h", "typedef unsigned hash_t;\nextern hash_t hash();\nextern int count();\n"},
          {"a.c",
           "#include \"h.h\"\n"
           "#define REG register\n"
           "hash_t\n"
           "hash(s)\n"
           "    register char *s;\n"
           "{\n"
           "    hash_t h = 0;\n"
           "    while (*s) h = h * 31 + *s++;\n"
           "    return h;\n"
           "}\n"
           "int count(n, c) REG n; register c; { return n + c; }\n"}},
         {{"h.h",
           "typedef unsigned hash_t;\nextern hash_t hash(char *s);\n"
           "extern int count(int n, int c);\n"},
          {"a.c",
           "#include \"h.h\"\n"
           "#define REG register\n"
           "hash_t\n"
           "hash(register char *s)\n"
           "{\n"
           "    hash_t h = 0;\n"
           "    while (*s) h = h * 31 + *s++;\n"
           "    return h;\n"
           "}\n"
           "int count(REG int n, register int c) { return n + c; }\n"}}},
    };
    // These cases run the same way as the ones above: each one is converted and then checked
    // against identical assembly.
    for (const LayoutCase& c : cases) run_layout_case(c);
}

}  // namespace
