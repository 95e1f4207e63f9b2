/*
 * Tests that only real '#define' lines yield names and that lookup matches whole identifiers. Also
 * tests that each loaded file keeps its own macro set and which macros count as typeless.
 */
#include "editing/defined_macros.h"

#include <gtest/gtest.h>

#include "editing/edit_test_support.h"

namespace {

TEST(DefinedMacros, TheDefineLinesOfTheFileName) {
    const struct {
        const char* title;
        const char* source;
        const char* text;
        const char* found;
    } cases[] = {
        {"an object-like macro", "#define size 64\n", "char *p, int size", "size"},
        {"blanks around the '#'", "x;\n  #  define\tsize 64\n", "int size", "size"},
        {"a function-like macro", "#define max(a, b) a\n", "int max", "max"},
        {"a macro defined empty, the file's last line", "int x;\n#define const", "const char *s",
         "const"},
        {"a name that only contains the macro's", "#define size 64\n", "int sizes, int my_size",
         ""},
        {"not a define line", "int size; /* #define size */\n#undef len\n#ifdef size\n",
         "int size, int len", ""},
        {"a word that only begins with define", "#defined size\n", "int size", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // An empty found string expects no match; a view equal to "" passes.
        EXPECT_EQ(first_defined_macro(defined_macros(c.source), c.text), c.found);
    }
}

TEST(DefinedMacros, EachFileHasItsOwn) {
    {
        // first is gone before second is loaded, so a macro set carried over between files would
        // make the second lookup find "size".
        LoadedText first("#define size 64\n");
        EXPECT_EQ(first_defined_macro(first.file.macros, "int size"), "size");
    }
    LoadedText second("int x;\n");
    EXPECT_EQ(first_defined_macro(second.file.macros, "int size"), "");
}

}  // namespace

// A macro counts as a storage class when every definition of it in the
// file is one (or nothing): "#ifdef" branches may define it both ways.
TEST(DefinedMacros, MacrosOfStorageClasses) {
    const std::string text =
        "#ifdef DEBUG\n#define LOCAL\n#else\n#define LOCAL static\n#endif\n"
        "#define reg register\n"
        "#define NODE struct node\n"
        "#define ARGS(a) a\n"
        "#define MIXED static\n#undef MIXED\n#define MIXED int\n";
    // NODE fails on "struct" and ARGS on its parameter list. MIXED is dropped because one of its
    // definitions is "int", even though an "#undef" comes in between.
    std::unordered_set<std::string> typeless = typeless_macros(text);
    EXPECT_EQ(typeless, (std::unordered_set<std::string>{"LOCAL", "reg"}));
}
