// Editing files end to end: which files are rewritten, the save copy, -n and
// -N, the mode, the final newline, and the warning about definitions that
// preprocessing hid. The fake driver (tests/bin/fakecdrv) writes the
// listing from <source>.listing. knrify's conversions rewrite the prototype
// definitions and declarations; the save copy holds the old contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

// One end-to-end case: the files to write, a shell command run in a fresh sandbox, the exact
// diagnostics and output expected, and the files that must afterwards hold given contents or be
// missing.
struct EditCase {
    const char* title;
    std::vector<File> files;
    std::string command;
    std::string errors;  // exact, but see files_in_any_order
    std::string output;  // exact standard output
    std::vector<File> expected;  // files and their exact contents afterwards
    // Names that must not exist after the command, such as save copies that must not be made.
    std::vector<std::string> absent;
    // The files are visited in the order of their names' hash slots, which
    // shifts with the sandbox's name: compare the lines in any order.
    bool files_in_any_order = false;
};

// a.c before knrify: a prototype definition of f under an include of sub/b.h, with a comment in
// its body to show the body is kept as it is.
const char source[] =
    "#include \"sub/b.h\"\n"
    "int f(int a)\n"
    "{\n"
    "    return a; /* (x) */\n"
    "}\n";
// What fakecdrv gives back for a.c, read from a.c.listing: one entry for the header's declaration
// of g and one for a.c's definition of f.
const char listing[] =
    "/* compiled from: . */\n"
    "/* sub/b.h:1:NC */ extern int g (int);\n"
    "/* a.c:3:NF */ extern int f (int a); /* (a) int a; */\n";
// sub/b.h: a prototype declaration of g, rewritten only when sub is one of the run's directories.
const char header[] = "int g(int);\n";
// a.c after knrify: the parameter list cut to its names, a's declaration on a line of its own
// indented by five spaces, and the body unchanged.
const char converted[] =
    "#include \"sub/b.h\"\n"
    "int f(a)\n"
    "     int a;\n"
    "{\n"
    "    return a; /* (x) */\n"
    "}\n";

const File a_c = {"a.c", source};
const File a_listing = {"a.c.listing", listing};
const File b_h = {"sub/b.h", header};
const File a_c_converted = {"a.c", converted};

const std::string compiling = "knrify: compiling `a.c'\n";
const std::string converting = "knrify: converting file `a.c'\n";
// Expected while sub is outside the run's directories; the message names the -d option that would
// take it in.
const std::string outside =
    "knrify: `sub/b.h' not converted: outside the directories of the run; -d sub would include "
    "it\n";
const std::string summary =
    "knrify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 0 refused\n";

// Each case runs in its own sandbox, must exit with status 0, and is checked for diagnostics,
// output, contents and absent files; a failure names the case's title.
void run_cases(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const File& file : c.files) sandbox.write(file.name, file.content);
        RunResult result = sandbox.run(c.command);
        EXPECT_EQ(result.status, 0);
        // files_in_any_order is passed on for cases whose diagnostics follow the order in which
        // files are visited.
        expect_errors(result.errors, c.errors, c.files_in_any_order);
        EXPECT_EQ(result.output, c.output);
        for (const File& file : c.expected) EXPECT_EQ(sandbox.read(file.name), file.content);
        for (const std::string& name : c.absent) EXPECT_FALSE(sandbox.exists(name)) << name;
    }
}

// a.c's save copy is a.sav and sub/b.h's is sub/b.h.sav. An a.sav with other text stays, and the
// text before the run goes to a.sav.~1~; -N writes no copy, -n writes nothing, -x keeps a.c out,
// and mode 640 carries over to both a.c and its copy.
TEST(Edit, SaveCopiesAndOptions) {
    run_cases({
        {"rewritten with a save copy", {a_c, a_listing, b_h}, "knrify -p fakecdrv a.c",
         compiling + outside + converting + summary, "", {a_c_converted, b_h, {"a.sav", source}},
         {"sub/b.sav", "sub/b.h.sav"}, true},
        {"an older save copy stays, the text before the run gets a numbered one",
         {a_c, a_listing, b_h, {"a.sav", "older"}}, "knrify -p fakecdrv a.c",
         compiling + outside + converting +
             "knrify: warning: file `a.c' already saved in `a.sav'; its text before this run is "
             "kept in `a.sav.~1~'\n" +
             summary,
         "", {a_c_converted, {"a.sav", "older"}, {"a.sav.~1~", source}}, {}, true},
        {"a save copy of the same text is enough", {a_c, a_listing, b_h, {"a.sav", source}},
         "knrify -p fakecdrv a.c",
         compiling + outside + converting +
             "knrify: warning: file `a.c' already saved in `a.sav'\n" + summary,
         "", {a_c_converted, {"a.sav", source}}, {"a.sav.~1~"}, true},
        {"-N makes no save copy", {a_c, a_listing, b_h}, "knrify -N -p fakecdrv a.c",
         compiling + outside + converting + summary, "", {a_c_converted}, {"a.sav"}, true},
        {"-n only tells", {a_c, a_listing, b_h}, "knrify -n -p fakecdrv a.c",
         compiling + outside + "knrify: would convert file `a.c'\n" +
             "knrify: 1 file would be converted: 1 definition, 0 declarations, 0 inserted; 0 "
             "refused\n",
         "", {a_c}, {"a.sav"}, true},
        {"-d lets the header be converted", {a_c, a_listing, b_h},
         "knrify -d sub -p fakecdrv a.c",
         compiling + "knrify: converting file `sub/b.h'\n" + converting +
             "knrify: 2 files converted: 1 definition, 1 declaration, 0 inserted; 0 refused\n",
         "",
         {a_c_converted, {"sub/b.h", "int g();\n"}, {"a.sav", source}, {"sub/b.h.sav", header}},
         {}, true},
        {"-x excludes a file", {a_c, a_listing, b_h}, "knrify -x a.c -p fakecdrv a.c",
         compiling + outside + "knrify: `a.c' not converted: excluded by -x a.c\n", "", {a_c},
         {"a.sav"}, true},
        {"the mode is kept", {a_c, a_listing, b_h},
         "chmod 640 a.c && knrify -p fakecdrv a.c && stat -c %a a.c a.sav",
         compiling + outside + converting + summary, "640\n640\n", {a_c_converted}, {}, true},
    });
}

// Without a final newline knrify adds none; a definition inside #if 0 that the listing does not
// report is warned about, even under -q.
TEST(Edit, FinalNewlineAndHiddenDefinitions) {
    const std::string no_newline = "int f(int a) { return a; }";
    const std::string hidden =
        "#if 0\n"
        "int old(a)\n"
        "int a;\n"
        "{\n"
        "}\n"
        "#endif\n"
        "int f(int a) { return a; }\n";
    const char one_definition[] =
        "/* compiled from: . */\n"
        "/* c.c:1:NF */ extern int f (int a); /* (a) int a; */\n";
    const std::string hidden_converted =
        hidden.substr(0, hidden.rfind("int f")) + "int f(a)\n     int a;\n { return a; }\n";
    const char one_definition_at_7[] =
        "/* compiled from: . */\n"
        "/* c.c:7:NF */ extern int f (int a); /* (a) int a; */\n";
    // -q drops the "compiling" line but keeps the warning about old at c.c:2.
    run_cases({
        {"no final newline", {{"c.c", no_newline}, {"c.c.listing", one_definition}},
         "knrify -N -p fakecdrv c.c",
         "knrify: compiling `c.c'\nknrify: converting file `c.c'\n" + summary, "",
         {{"c.c", "int f(a)\n     int a;\n { return a; }"}}, {}},
        {"definition inside #if 0", {{"c.c", hidden}, {"c.c.listing", one_definition_at_7}},
         "knrify -N -q -p fakecdrv c.c",
         "knrify: converting file `c.c'\n"
         "c.c:2: warning: `old' excluded by preprocessing\n"
         "knrify: function definition not converted\n",
         "", {{"c.c", hidden_converted}}, {}},
    });
}

}  // namespace
