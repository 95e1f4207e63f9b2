/*
 * Tests convert_definition and rewrite_header_lists on small C sources loaded as t.c. Each table
 * case builds a record for a function f at a recorded line, with its listed prototype and per-list
 * formals, then runs the conversion under run_on. It compares the resulting text and the
 * diagnostics, in order, with the expected strings. Cases is run with the listing's spelling,
 * SourceSpelling with the source's own declarations, and the quiet table checks which messages -q
 * keeps. Two single tests cover a varargs definition sharing its line with a declaration, and a
 * header rewrite whose name lies in text already edited.
 */
#include "ansify/parameter_lists/definition_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansify/conversion_test_support.h"
#include "ansify/parameter_lists/declaration_conversion.h"

namespace {

// One table row: the input file, where the record says f is defined, the record's formals and
// listed text, and what the converted text and the diagnostics must be afterwards.
struct DefinitionCase {
    // Passed to SCOPED_TRACE, so a failing expectation names its row.
    const char* title;
    // The whole file as loaded; errors report its lines as t.c:N.
    std::string source;
    int line;  // the definition's recorded line
    // One string per parameter list of the header, leftmost first: in "int (*f(a))()" f's own list
    // gets "int a" and the returned function's list gets "double".
    std::vector<std::string> formals;
    // The entire file after the run, including any "int" added before a typeless header, even when
    // the rest of the definition is refused.
    std::string expected;
    // All messages in order; a refusal that comes from confusion or a wrong name ends with the
    // not_converted line.
    std::string errors;
    // A header with no return type takes its type from this text: between the first blank and " f
    // (", so "extern int f (int a);" gives "int".
    std::string text = "extern int f (int a);";  // the listed prototype
};

// Runs convert_definition on c with the record's definition flag set and its line start located by
// c.line. listing_types defaults to true, so Cases and the quiet table get the listing's spelling;
// only SourceSpelling passes false.
Converted convert_case(const DefinitionCase& c, bool quiet = false, bool listing_types = true) {
    LoadedText loaded(c.source);
    // Quiet mode is set just for this run and turned off afterwards, so it never leaks into the
    // cases that follow.
    set_quiet(quiet);
    DeclRecord* record = make_record("/edit/t.c", "f", c.line, c.text, c.formals);
    record->is_definition = true;
    Converted result = run_on(
        loaded, [&] { convert_definition(loaded.file, record, start_of_line(loaded, c.line), listing_types);
        });
    set_quiet(false);
    return result;
}

// The summary line of a refused definition, prefixed with the program name instead of a file
// position; it follows the warning that gives the reason.
const std::string not_converted = "prog: definition of function `f' not converted\n";
const std::string confusing_1 = "t.c:1: warning: source too confusing\n";

// Runs every row through convert_case with its defaults: not quiet, listing types written.
TEST(DefinitionConversion, Cases) {
    // The refusals differ in their messages. A wrong name or a confusing source adds
    // not_converted, while varargs, a preprocessing line or a structure declared among the
    // parameters leaves only its own warning. A typeless refused header still gains "int ", as in
    // the preprocessing row without a return type.
    const DefinitionCase cases[] = {
        {"declarations on their own lines", "int f(a, b)\nint a;\nchar *b;\n{\n}\n", 2,
         {"int a, char *b"}, "int f(int a, char *b)\n{\n}\n", ""},
        {"all on one line", "int f(a) int a; { return a; }\n", 1, {"int a"},
         "int f(int a) { return a; }\n", ""},
        // The condition of a statement in the body is no list of the header.
        {"all on one line, a condition in the body", "f(a) int a; { if (a) return; a = 2; }\n",
         1, {"int a"}, "int f(int a) { if (a) return; a = 2; }\n", ""},
        {"all on one line, without parameters", "f() { while (g()) h(); }\n", 1, {"void"},
         "int f(void) { while (g()) h(); }\n", ""},
        // Nor is a cast in the body, which a name follows.
        {"all on one line, a cast in the body", "int f() { return (int) g(); }\n", 1, {"void"},
         "int f(void) { return (int) g(); }\n", ""},
        {"all on one line, a structure declared among the parameters",
         "int f(s) struct { int x; } s; { return (int) s.x; }\n", 1, {"struct {int x;} s"},
         "int f(s) struct { int x; } s; { return (int) s.x; }\n",
         "t.c:1: warning: a structure, union or enumeration is declared among the parameter "
         "declarations of `f'\n"},
        // A header without a return type gets the listed one.
        {"no parameters, brace on the next line", "f()\n{\n}\n", 2, {"void"},
         "int f(void)\n{\n}\n", ""},
        {"no parameters, brace right behind, at the start of the file", "f(){}\n", 1, {"void"},
         "int f(void) {}\n", ""},
        {"a comment after a declaration goes with its parameter",
         "int f(a)\nint a; /* count */\n{\n}\n", 2, {"int a"},
         "int f(int a) /* count */\n{\n}\n", ""},
        {"a comment in the header's list goes with its parameter",
         "int f(a /* the a */)\nint a;\n{\n}\n", 2, {"int a"},
         "int f(int a) /* the a */\n{\n}\n", ""},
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
         "t.c:1: warning: found `g' but expected `f'\n" + not_converted},
        {"a blank inside the doubled parenthesis", "int (*f(a) )()\nint a;\n{\n}\n", 2,
         {"int a", "double"}, "int (*f(a) )()\nint a;\n{\n}\n", confusing_1 + not_converted,
         "extern int (*f (int a)) (double);"},
        {"a macro-made name", "int NAME(a)\nint a;\n{\n}\n", 2, {"int a"},
         "int NAME(a)\nint a;\n{\n}\n",
         "t.c:1: warning: found `NAME' but expected `f'\n" + not_converted},
        {"a name that only begins with the function's", "int fx(a)\nint a;\n{\n}\n", 2,
         {"int a"}, "int fx(a)\nint a;\n{\n}\n",
         "t.c:1: warning: found `fx' but expected `f'\n" + not_converted},
        {"va_alist", "int f(va_alist)\nva_dcl\n{\n}\n", 3, {"va_alist"},
         "int f(va_alist)\nva_dcl\n{\n}\n",
         "t.c:1: warning: definition of varargs not converted\n",
         "extern int f (va_alist);"},
        {"a preprocessing conditional among the declarations",
         "int f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n", 5, {"int a"},
         "int f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n",
         "t.c:2: warning: a preprocessing line stands among the parameter declarations of "
         "`f'\n"},
        // Refused, it still gets its return type, which changes nothing.
        {"a preprocessing conditional, no return type",
         "f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n", 5, {"int a"},
         "int f(a)\n#ifdef BIG\nlong a;\n#else\nint a;\n#endif\n{\n}\n",
         "t.c:2: warning: a preprocessing line stands among the parameter declarations of "
         "`f'\n"},
        // The literal goes with the declaration that holds it.
        {"a literal inside a declaration", "int f(a) char a[sizeof \"ab\"]; {\n}\n", 1,
         {"char *a"}, "int f(char *a) {\n}\n", ""},
        {"a literal outside the declarations", "int f(a) int a; \"x\"; {\n}\n", 1, {"int a"},
         "int f(a) int a; \"x\"; {\n}\n", confusing_1 + not_converted},
        {"a structure declared among the declarations",
         "int f(p) struct { int x; } p; {\n}\n", 1, {"struct {int x;} p"},
         "int f(p) struct { int x; } p; {\n}\n",
         "t.c:1: warning: a structure, union or enumeration is declared among the parameter "
         "declarations of `f'\n"},
        {"no body", "int f(a) int a;\n", 1, {"int a"}, "int f(a) int a;\n",
         confusing_1 + not_converted},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one failing row does not hide the rows after it.
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        Converted result = convert_case(c);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// Without --listing-types the parameters are written as the source's own
// declarations spell them, where those can be split with certainty.
TEST(DefinitionConversion, SourceSpelling) {
    const std::string listed = "t.c:1: note: ";
    // Ends a note saying the source's spelling was set aside: those rows expect the formals' text,
    // so "REG c" is written "register int c".
    const std::string fallback = ": parameters written as the compiler lists them\n";
    // The source's declarations are split per name: "register char *s, c" gives "register char *s,
    // register char c", and "reg c" gains "int". Comments move behind their parameter, and each
    // parameter then gets its own line, aligned under the first. "int f(" is six columns, so
    // continuation lines start with six blanks. "int\t\tf(" reaches column 18, so they get two
    // tabs and two blanks. A macro in the identifier list refuses the definition without a
    // not_converted line. Among char, float and uchar, only char and float draw promotion
    // warnings.
    const DefinitionCase cases[] = {
        {"specifiers repeated, the header's comment kept, no blank line left",
         "char *\nf(s, c) /* last c */\nregister char *s, c;\n{\n}\n", 2,
         {"register char *s, register char c"},
         "char *\nf(register char *s, register char c) /* last c */\n{\n}\n",
         "t.c:2: warning: parameter `c' of `f' is received as `char' now: callers compiled "
         "without the prototype still pass `int'\n"},
        {"macros, arrays and short type names kept",
         "#define near\nint f(argv, tree, n)\nchar *argv[];\nct_data near *tree;\nunsigned n;\n{\n}\n",
         2, {"char **argv, ct_data *tree, unsigned int n"},
         "#define near\nint f(char *argv[], ct_data near *tree, unsigned n)\n{\n}\n", ""},
        {"int added where no type is named", "#define reg register\nint f(c, n)\nreg c;\nregister n;\n{\n}\n",
         2, {"register int c, register int n"},
         "#define reg register\nint f(reg int c, register int n)\n{\n}\n", ""},
        {"a name without a declaration", "int f(a, b)\nchar *b;\n{\n}\n", 1, {"int a, char *b"},
         "int f(int a, char *b)\n{\n}\n", ""},
        {"declarations in another order, a function pointer",
         "int f(fp, n) long n; int (*fp)(); {\n}\n", 1, {"int (*fp)(), long int n"},
         "int f(int (*fp)(), long n) {\n}\n", ""},
        {"a comment inside a declaration goes with it", "int f(s)\nchar /* text */ *s;\n{\n}\n",
         1, {"char *s"}, "int f(char /* text */ *s)\n{\n}\n", ""},
        {"a comment above a declaration goes with its parameter",
         "int f(a, b)\n\n  int a;\n  /* the b */\n  char *b;\n{\n}\n", 1, {"int a, char *b"},
         "int f(int a,\n      char *b) /* the b */\n{\n}\n", ""},
        {"one parameter to a line, aligned with tabs in a file indented with tabs",
         "int\t\tf(tab, count, name)\n\tstruct table   *tab;\t/* the table */\n"
         "\tint count;\t\t/* lines seen */\n\tchar\t*name;\n{\n\treturn count;\n}\n",
         1, {"struct table *tab, int count, char *name"},
         "int\t\tf(struct table *tab, /* the table */\n\t\t  int count, /* lines seen */\n"
         "\t\t  char *name)\n{\n\treturn count;\n}\n", ""},
        {"comments in the identifier list go with the names beside them",
         "int f(a /* the a */, /* the b */ b)\nint a, b;\n{\n}\n", 1, {"int a, int b"},
         "int f(int a, /* the a */\n      int b) /* the b */\n{\n}\n", ""},
        {"a declaration of two, its comment with the later",
         "int f(x, y, s)\nint x, y; /* where */\nchar *s; // what\n{\n}\n", 1,
         {"int x, int y, char *s"},
         "int f(int x,\n      int y, /* where */\n      char *s) // what\n{\n}\n", ""},
        {"the header's comment and one after the last declaration stay",
         "int f(a, b) /* sum */\n  int a; /* first */\n  int b;\n  /* the body: */\n{\n}\n", 1,
         {"int a, int b"},
         "int f(int a, /* first */\n      int b) /* sum */\n  /* the body: */\n{\n}\n", ""},
        {"runs of white space in a type become one blank",
         "int f(c, h)\nu_short\t\tc;\nstruct heads   *\n  h;\n{\n}\n", 1,
         {"u_short c, struct heads *h"}, "int f(u_short c, struct heads * h)\n{\n}\n", ""},
        {"a literal inside a declarator", "int f(a) char a[sizeof \"ab\"]; {\n}\n", 1, {"char *a"},
         "int f(char a[sizeof \"ab\"]) {\n}\n", ""},
        {"a name made by a macro", "#define MAIN f\nint MAIN(argc, argv)\nint argc;\nchar **argv;\n{\n}\n",
         2, {"int argc, char **argv"},
         "#define MAIN f\nint MAIN(int argc, char **argv)\n{\n}\n", ""},
        {"a macro of another file where a type would be", "int f(c)\nREG c;\n{\n}\n", 1,
         {"register int c"}, "int f(register int c)\n{\n}\n",
         listed + "the type of a parameter of `f' depends on a macro defined elsewhere (`REG')" +
             fallback},
        {"a comment left below the header keeps its line's indentation",
         "int f(c)\n    REG c;\t/* count */\n{\n}\n", 1, {"register int c"},
         "int f(register int c)\n    /* count */\n{\n}\n",
         listed + "the type of a parameter of `f' depends on a macro defined elsewhere (`REG')" +
             fallback},
        {"a macro that may declare another parameter",
         "#define DECL_A int a;\nint f(a, b)\nDECL_A int b;\n{\n}\n", 2, {"int a, int b"},
         "#define DECL_A int a;\nint f(int a, int b)\n{\n}\n",
         "t.c:2: note: a macro among the parameter declarations of `f' may declare more than one "
         "parameter (`DECL_A int')" + fallback},
        {"a macro in the identifier list", "#define CTX_ARG\nint f(CTX_ARG error)\nint error;\n{\n}\n",
         2, {"int error"}, "#define CTX_ARG\nint f(CTX_ARG error)\nint error;\n{\n}\n",
         "t.c:2: warning: `CTX_ARG' in the parameter list of `f' is a macro\n"},
        {"a name the compiler does not list", "int f(a, EXTRA)\nint a;\n{\n}\n", 1, {"int a"},
         "int f(a, EXTRA)\nint a;\n{\n}\n",
         "t.c:1: warning: `EXTRA' in the parameter list of `f' is a macro\n"},
        // Macros of a header, which the compiler saw expanded: to nothing,
        // and to a parameter of their own.
        {"a macro of a header beside a name", "int f(__G__ error)\n    __GDEF\n    int error;\n{\n}\n",
         1, {"int error"}, "int f(__G__ error)\n    __GDEF\n    int error;\n{\n}\n",
         "t.c:1: warning: `__G__' in the parameter list of `f' is a macro\n"},
        {"a macro of a header for a parameter", "int f(__G)\n    __GDEF\n{\n}\n", 1,
         {"Uz_Globs *pG"}, "int f(__G)\n    __GDEF\n{\n}\n",
         "t.c:1: warning: `__G' in the parameter list of `f' is a macro\n"},
        // A type name is the compiler's to judge (no compiler here).
        {"parameters the promotions change", "typedef unsigned char uchar;\nint f(c, x, u) char c; float x; uchar u; {}\n",
         2, {"char c, float x, uchar u"},
         "typedef unsigned char uchar;\nint f(char c, float x, uchar u) {}\n",
         "t.c:2: warning: parameter `c' of `f' is received as `char' now: callers compiled "
         "without the prototype still pass `int'\n"
         "t.c:2: warning: parameter `x' of `f' is received as `float' now: callers compiled "
         "without the prototype still pass `double'\n"},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Not quiet, and listing_types false, so the source's spelling is tried first.
        Converted result = convert_case(c, false, false);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// With quiet set, the wrong-name warning, the varargs warning and not_converted still print, while
// the confusing warning does not.
TEST(DefinitionConversion, QuietKeepsTheNameWarningAndTheNotConvertedLine) {
    // expected stays empty in these rows: each is refused, so the result is compared with the
    // source itself.
    const DefinitionCase cases[] = {
        {"name", "int g(a) int a; {}\n", 1, {"int a"}, "",
         "t.c:1: warning: found `g' but expected `f'\n" + not_converted},
        {"confusing", "int f(a) int a;\n", 1, {"int a"}, "", not_converted},
        // Left as it is, which -q does not hide.
        {"varargs", "int f(va_alist) va_dcl {}\n", 1, {"va_alist"}, "",
         "t.c:1: warning: definition of varargs not converted\n", "extern int f (va_alist);"},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Quiet, with listing types at their default.
        Converted result = convert_case(c, true);
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// A varargs header is left as it is but counts as dealt with, as a
// converted one would: a declaration before it on its line is out of reach.
TEST(DefinitionConversion, VarargsHeaderBoundsLaterConversions) {
    const std::string source = "extern int g(); int f(va_alist) va_dcl { }\n";
    LoadedText loaded(source);
    DeclRecord* f = make_record("/edit/t.c", "f", 1, "extern int f (va_alist);", {"va_alist"});
    f->is_definition = true;
    // g's definition record, in another file, lists "int a", so convert_declaration has a
    // parameter list to offer g.
    DeclRecord* g = make_record("/edit/t.c", "g", 1, "extern int g ();");
    g->definition = make_record("/edit/d.c", "g", 1, "extern int g (int a);", {"int a"});
    // f is handled before g, both from the start of the clean text, so g's conversion runs after
    // f's header has been marked dealt with.
    Converted result = run_on(loaded, [&] {
        convert_definition(loaded.file, f, loaded.file.clean_begin);
        convert_declaration(loaded.file, g, loaded.file.clean_begin);
    });
    // Neither function changes the text; the errors show f left as varargs, then g refused as
    // confusing with its own summary line.
    EXPECT_EQ(result.text, source);
    EXPECT_EQ(result.errors,
              "t.c:1: warning: definition of varargs not converted\n" + confusing_1 +
                  "prog: declaration of function `g' not converted\n");
}

// rewrite_header_lists on a header whose name lies inside text already marked edited.
TEST(DefinitionConversion, RewriteStopsAtTheEditMark) {
    LoadedText loaded("int f(a) int a; {}\n");
    DeclRecord* record = make_record("/edit/t.c", "f", 1, "extern int f (int a);", {"int a"});
    // The text up to the name was dealt with already: the name is out of reach.
    loaded.edited_through(loaded.find("f("));
    // Captures stderr so the one message the refusal prints can be compared exactly.
    testing::internal::CaptureStderr();
    // recovery_point reports false around the rewrite, and nothing is edited.
    EXPECT_FALSE(recovery_point(loaded.file, [&] {
        // close is the ')' just before " int"; count comes from the record, one list here.
        rewrite_header_lists(loaded.file, loaded.find(") int"), record->formals_count, record);
    }));
    // Only the confusing warning appears, not a found-but-expected message: the header walk stops
    // at the edit mark before any name is compared.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), confusing_1);
}

}  // namespace
