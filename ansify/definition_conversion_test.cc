/*
 * Drives convert_definition and rewrite_header_lists over small sources loaded as file t.c, then
 * compares the edited text and the printed messages with expected ones. Each case builds a
 * definition record for f. Its listed prototype and formals texts are what the header's parameter
 * lists receive. Its line is where the conversion starts looking, which is not always the header's
 * line. Refused cases expect the source back unchanged and the warnings in the order they print.
 */
#include "ansify/definition_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansify/conversion_test_support.h"
#include "ansify/declaration_conversion.h"

namespace {

// One table row. title names the row in failure traces. formals holds one text per parameter list
// of the header, innermost first, as the pointer-to-function rows show with "int a" for f(a) and
// "double" for the outer list.
struct DefinitionCase {
    const char* title;
    std::string source;
    int line;  // the definition's recorded line
    std::vector<std::string> formals;
    std::string expected;
    std::string errors;
    std::string text = "extern int f (int a);";  // the listed prototype
};

// Quiet is switched back off after the run so that a quiet row cannot silence the rows that
// follow. The start of the recorded line is passed as line_start.
Converted convert_case(const DefinitionCase& c, bool quiet = false) {
    LoadedText loaded(c.source);
    set_quiet(quiet);
    DeclRecord* record = make_record("/edit/t.c", "f", c.line, c.text, c.formals);
    record->is_definition = true;
    Converted result = run_on(
        loaded, [&] { convert_definition(loaded.file, record, start_of_line(loaded, c.line)); });
    set_quiet(false);
    return result;
}

// Printed last when a definition is refused for its name or for confusing source. A varargs
// definition prints its own warning instead and no such line.
const std::string not_converted = "prog: definition of function `f' not converted\n";
const std::string confusing_1 = "t.c: 1: warning: source too confusing\n";

TEST(DefinitionConversion, Cases) {
    // The converting rows show the layout rules: a comment behind a declaration keeps its column
    // on a line of its own, a comment in the header's list stays behind the new text, a brace
    // keeps its indentation, and carriage returns survive.
    const DefinitionCase cases[] = {
        {"declarations on their own lines", "int f(a, b)\nint a;\nchar *b;\n{\n}\n", 2,
         {"int a, char *b"}, "int f(int a, char *b)\n{\n}\n", ""},
        {"all on one line", "int f(a) int a; { return a; }\n", 1, {"int a"},
         "int f(int a) { return a; }\n", ""},
        {"no parameters, brace on the next line", "f()\n{\n}\n", 2, {"void"}, "f(void)\n{\n}\n",
         ""},
        {"no parameters, brace right behind, at the start of the file", "f(){}\n", 1, {"void"},
         "f(void) {}\n", ""},
        {"a comment after a declaration keeps its place",
         "int f(a)\nint a; /* count */\n{\n}\n", 2, {"int a"},
         "int f(int a)\n       /* count */\n{\n}\n", ""},
        {"a comment in the header's list stays", "int f(a /* the a */)\nint a;\n{\n}\n", 2,
         {"int a"}, "int f(int a  /* the a */)\n{\n}\n", ""},
        {"an indented brace keeps its indentation", "int f(a)\n\tint a;\n\t{\n\t}\n", 2,
         {"int a"}, "int f(int a)\n\t{\n\t}\n", ""},
        {"the indentation of a brace behind a declaration",
         "int f(a, b)\n  int a;\n  int b; {\n}\n", 2, {"int a, int b"},
         "int f(int a, int b)\n  {\n}\n", ""},
        {"an indented brace after carriage returns", "int f(a)\r\nint a;\r\n  {\r\n}\r\n", 2,
         {"int a"}, "int f(int a)\r\n  {\r\n}\r\n", ""},
        {"carriage returns kept", "int f(a)\r\nint a;\r\n{\r\n}\r\n", 2, {"int a"},
         "int f(int a)\r\n{\r\n}\r\n", ""},
        {"a function returning a pointer to a function", "int (*f(a))()\nint a;\n{\n}\n", 2,
         {"int a", "double"}, "int (*f(int a))(double)\n{\n}\n", "",
         "extern int (*f (int a)) (double);"},
        {"blanks between the lists of such a function", "int (*f(a)) ()\nint a;\n{\n}\n", 2,
         {"int a", "double"}, "int (*f(int a)) (double)\n{\n}\n", "",
         "extern int (*f (int a)) (double);"},
        {"a header closing after the recorded line is searched for backwards",
         "x = g (long) y;\nint f(\na) int a; {\n}\n", 1, {"int a"},
         "x = g (long) y;\nint f(\na) int a; {\n}\n",
         "t.c: 1: warning: found `g' but expected `f'\n" + not_converted},
        {"a blank inside the doubled parenthesis", "int (*f(a) )()\nint a;\n{\n}\n", 2,
         {"int a", "double"}, "int (*f(a) )()\nint a;\n{\n}\n", confusing_1 + not_converted,
         "extern int (*f (int a)) (double);"},
        {"a macro-made name", "int NAME(a)\nint a;\n{\n}\n", 2, {"int a"},
         "int NAME(a)\nint a;\n{\n}\n",
         "t.c: 1: warning: found `NAME' but expected `f'\n" + not_converted},
        {"a name that only begins with the function's", "int fx(a)\nint a;\n{\n}\n", 2,
         {"int a"}, "int fx(a)\nint a;\n{\n}\n",
         "t.c: 1: warning: found `fx' but expected `f'\n" + not_converted},
        {"va_alist", "int f(va_alist)\nva_dcl\n{\n}\n", 3, {"va_alist"},
         "int f(va_alist)\nva_dcl\n{\n}\n",
         "t.c: 1: warning: definition of varargs not converted\n",
         "extern int f (va_alist);"},
        {"a preprocessing conditional among the declarations",
         "int f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n", 5, {"int a"},
         "int f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n",
         "t.c: 2: warning: source too confusing\n" + not_converted},
        {"a literal among the declarations", "int f(a) char a[sizeof \"ab\"]; {\n}\n", 1,
         {"char *a"}, "int f(a) char a[sizeof \"ab\"]; {\n}\n", confusing_1 + not_converted},
        {"a structure declared among the declarations",
         "int f(p) struct { int x; } p; {\n}\n", 1, {"struct {int x;} p"},
         "int f(p) struct { int x; } p; {\n}\n", confusing_1 + not_converted},
        {"no body", "int f(a) int a;\n", 1, {"int a"}, "int f(a) int a;\n",
         confusing_1 + not_converted},
    };
    // SCOPED_TRACE tags each failure with the row's title, so a mismatch shows which case broke.
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        Converted result = convert_case(c);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// Under quiet, the name-mismatch warning and the not-converted line still print, the confusing
// warning drops, and the varargs refusal prints nothing at all.
TEST(DefinitionConversion, QuietKeepsTheNameWarningAndTheNotConvertedLine) {
    const DefinitionCase cases[] = {
        {"name", "int g(a) int a; {}\n", 1, {"int a"}, "",
         "t.c: 1: warning: found `g' but expected `f'\n" + not_converted},
        {"confusing", "int f(a) int a;\n", 1, {"int a"}, "", not_converted},
        {"varargs", "int f(va_alist) va_dcl {}\n", 1, {"va_alist"}, "", "",
         "extern int f (va_alist);"},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        Converted result = convert_case(c, true);
        // The expected field of these rows is left empty, so the unchanged source serves as the
        // expected text.
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// A varargs header is left as it is but counts as dealt with, as a
// converted one would: a declaration before it on its line is out of reach.
TEST(DefinitionConversion, VarargsHeaderBoundsLaterConversions) {
    // g's old-style declaration stands before f's varargs header on the same line.
    const std::string source = "extern int g(); int f(va_alist) va_dcl { }\n";
    LoadedText loaded(source);
    DeclRecord* f = make_record("/edit/t.c", "f", 1, "extern int f (va_alist);", {"va_alist"});
    f->is_definition = true;
    DeclRecord* g = make_record("/edit/t.c", "g", 1, "extern int g ();");
    // Gives g a prototyped definition in another file, so its declaration has formals to take and
    // its refusal can come only from where it stands.
    g->definition = make_record("/edit/d.c", "g", 1, "extern int g (int a);", {"int a"});
    Converted result = run_on(loaded, [&] {
        convert_definition(loaded.file, f, loaded.file.clean_begin);
        convert_declaration(loaded.file, g, loaded.file.clean_begin);
    });
    EXPECT_EQ(result.text, source);
    EXPECT_EQ(result.errors,
              "t.c: 1: warning: definition of varargs not converted\n" + confusing_1 +
                  "prog: declaration of function `g' not converted\n");
}

TEST(DefinitionConversion, RewriteStopsAtTheEditMark) {
    LoadedText loaded("int f(a) int a; {}\n");
    DeclRecord* record = make_record("/edit/t.c", "f", 1, "extern int f (int a);", {"int a"});
    // The text up to the name was dealt with already: the name is out of reach.
    loaded.edited_through(loaded.find("f("));
    testing::internal::CaptureStderr();
    // recovery_point is expected to return false, the give-up path. The close passed is the
    // header's ')' in front of " int", with the one formals text of the record.
    EXPECT_FALSE(recovery_point(loaded.file, [&] {
        rewrite_header_lists(loaded.file, loaded.find(") int"), record->formals_count, record);
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), confusing_1);
}

}  // namespace
