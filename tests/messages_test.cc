// The messages of a run, through cdrv and the system compiler, as the user
// reads them: each names the right place and says the real reason; a file
// is announced only when it changes; -q drops only what succeeded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sandbox.h"

namespace {

struct MessageCase {
    const char* title;
    std::vector<File> files;
    const char* command;
    std::vector<std::string> lines;   // each must stand whole on a line of standard error
    std::vector<std::string> absent;  // none may appear anywhere in it
};

// True when line stands whole on a line of text.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A definition whose parameter list a header's macro makes: refused.
const File macro_header = {"z.h", "#define __G__\n#define __GDEF\n"};
const File refused_only = {"a.c",
                           "#include \"z.h\"\n"
                           "int usage(__G__ error)\n"
                           "    __GDEF\n"
                           "    int error;\n"
                           "{ return error; }\n"};
const File converted = {"b.c",
                        "int\n"
                        "twice(n)\n"
                        "    int n;\n"
                        "{\n"
                        "    return 2 * n;\n"
                        "}\n"};
const std::string macro_refusal =
    "a.c:2: warning: `__G__' in the parameter list of `usage' is a macro";

// g's parameter has a type only b.c declares: a declaration of g cannot
// go into a.c, which calls it.
const File calls_g = {"a.c", "int main()\n{\n    return g(1);\n}\n"};
const File defines_g = {"b.c",
                        "typedef int count_t;\n"
                        "int\n"
                        "g(n)\n"
                        "    count_t n;\n"
                        "{\n"
                        "    return n;\n"
                        "}\n"};

// A header beside no operand, declaring a function the operand defines.
const File includes_util = {"a.c",
                            "#include \"inc/util.h\"\n"
                            "int\n"
                            "util(n)\n"
                            "    int n;\n"
                            "{\n"
                            "    return n;\n"
                            "}\n"};
const File util_header = {"inc/util.h", "int util();\n"};

// Two functions of different types stored in one pointer declared with an
// empty list: the list stays empty, and the note quotes both types, which
// the compiler writes with two blanks after a comma.
const File two_stored = {"p.c",
                         "double add(double a, double b)\n"
                         "{\n"
                         "    return a + b;\n"
                         "}\n"
                         "double neg(double a)\n"
                         "{\n"
                         "    return -a;\n"
                         "}\n"
                         "double (*fp)();\n"
                         "void use_add() { fp = add; }\n"
                         "void use_neg() { fp = neg; }\n"};

TEST(Messages, NameTheRightPlaceAndTheRealReason) {
    const std::vector<MessageCase> cases = {
        {"a file whose every conversion is refused is not announced",
         {macro_header, refused_only, converted},
         "ansify -N a.c b.c",
         {"ansify: converting file `b.c'", macro_refusal,
          "ansify: 1 file converted: 1 definition, 0 declarations, 0 inserted; 1 refused"},
         {"file `a.c'"}},
        {"-n and --check announce only what would change",
         {macro_header, refused_only, converted},
         "ansify -n a.c b.c; ansify --check a.c b.c",
         {"ansify: would convert file `b.c'", macro_refusal},
         {"file `a.c'"}},
        {"-q keeps the place and the reason of a refused conversion",
         {macro_header, refused_only, converted},
         "ansify -q -N a.c b.c",
         {"ansify: converting file `b.c'", macro_refusal},
         {"compiling", "file `a.c'"}},
        {"-q keeps the place and the reason of a refused insertion",
         {calls_g, defines_g},
         "ansify -q -N -g a.c b.c",
         {"a.c:1: warning: declaration of `g' needs type `count_t', which is not declared "
          "before the first definition",
          "ansify: global declaration for function `g' not inserted"},
         {"compiling"}},
        {"a header outside the run's directories says which -d would include it",
         {includes_util, util_header},
         "ansify -N a.c",
         {"ansify: `inc/util.h' not converted: outside the directories of the run; -d inc "
          "would include it",
          "ansify: converting file `a.c'"},
         {}},
        {"an excluded header says which -x excludes it",
         {includes_util, util_header},
         "ansify -N -d inc -x util.h a.c",
         {"ansify: `inc/util.h' not converted: excluded by -x util.h"},
         {"file `inc/util.h'"}},
        {"a type the compiler quotes with a doubled blank is noted with one",
         {two_stored},
         "ansify -N p.c",
         {"p.c:9: note: `fp' keeps its empty parameter list: `double (*)(double, double)' "
          "and `double (*)(double)' disagree"},
         {",  "}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox sandbox;
        for (const File& file : c.files) sandbox.write(file.name, file.content);
        RunResult result = sandbox.run(c.command);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(has_line(result.errors, line)) << line << "\nin:\n" << result.errors;
        for (const std::string& words : c.absent)
            EXPECT_EQ(result.errors.find(words), std::string::npos)
                << words << "\nin:\n" << result.errors;
    }
}

}  // namespace
