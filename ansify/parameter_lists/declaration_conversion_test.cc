/*
 * Tests convert_declaration: each case loads a source as t.c, makes a declaration record of f on a
 * given line, links it to a definition record in another file that carries the parameter lists to
 * write, and compares the edited text and the collected messages with the expected ones. The cases
 * cover filled lists, headers of functions returning pointers to functions, refusals when the
 * recorded line holds calls or no single declared occurrence, parameter names that are macros in
 * t.c, text already marked as edited, two declarations on one line, quiet runs and unusable links.
 */
#include "ansify/parameter_lists/declaration_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansify/conversion_test_support.h"

namespace {

// One conversion: errors holds every message expected, in order, and is empty when the conversion
// succeeds silently.
struct DeclarationCase {
    const char* title;
    std::string source;
    int line;                          // the declaration's recorded line
    std::vector<std::string> formals;  // the linked record's lists
    std::string expected;
    std::string errors;
};

// Converts the declaration of f at the case's line, linked to a definition
// in another file with the case's lists.
Converted convert_case(const DeclarationCase& c, bool quiet = false) {
    LoadedText loaded(c.source);
    set_quiet(quiet);
    // The parameter texts come only from the definition's lists; the declaration's own text is
    // never read for them.
    DeclRecord* definition = make_record("/edit/def.c", "f", 1, "extern int f (...);", c.formals);
    DeclRecord* record = make_record("/edit/t.c", "f", c.line, "extern int f ();");
    record->definition = definition;
    Converted result = run_on(
        loaded, [&] { convert_declaration(loaded.file, record, start_of_line(loaded, c.line)); });
    // Quiet is global state: it is reset so that a quiet case cannot silence the tests after it.
    set_quiet(false);
    return result;
}

// Converts each case and compares the text and the messages.
void check_cases(const std::vector<DeclarationCase>& cases) {
    for (const DeclarationCase& c : cases) {
        // Names the failing case in the output, since all cases share one test.
        SCOPED_TRACE(c.title);
        Converted result = convert_case(c);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The last line of every refused conversion; it stays even under quiet, as
// QuietKeepsOnlyTheNotConvertedLine shows.
const std::string not_converted = "prog: declaration of function `f' not converted\n";

// Worked case: in "int (*f())();" with {"int a", "double"}, f's list gets "int a"; the next
// non-blank after its ')' is ')' and then '(', so the second list gets "double". One listed list
// against two in the source warns of too many; three lists against two warn of too few. In "extern
// int f(), fx, f;" only the first f counts, since fx is another identifier and the last f has no
// '('. "f();" gains the implicit int as well.
TEST(DeclarationConversion, Cases) {
    check_cases({
        {"lists filled, the rest of the line kept", "static x;\nextern int f(); /* f */\n", 2,
         {"int a, char *b"}, "static x;\nextern int f(int a, char *b); /* f */\n", ""},
        {"blanks between the parentheses go", "int f( );\n", 1, {"int, ..."},
         "int f(int, ...);\n", ""},
        {"a comment between the parentheses stays behind the formals",
         "int f(/* count */);\n", 1, {"int count"}, "int f(int count/* count */);\n", ""},
        {"a function returning a pointer to a function", "int (*f())();\n", 1,
         {"int a", "double"}, "int (*f(int a))(double);\n", ""},
        {"blanks around the doubled parenthesis", "int (*f( ) ) ( );\n", 1, {"int a", "double"},
         "int (*f(int a) ) (double);\n", ""},
        {"the rightmost whole name followed by '('", "extern int f(), fx, f;\n", 1, {"int a"},
         "extern int f(int a), fx, f;\n", ""},
        {"the name on the recorded line, its list on later ones", "extern int\nf\n(\n);\n", 2,
         {"int a"}, "extern int\nf\n(int a);\n", ""},
        {"the name at the start of the file", "f();\n", 1, {"int a"}, "int f(int a);\n", ""},
        {"the last line without a newline", "int f();", 1, {"void"}, "int f(void);", ""},
        {"too many lists", "int (*f())();\n", 1, {"int a"}, "int (*f())();\n",
         "prog: warning: too many parameter lists in declaration of `f'\n"
         "t.c:1: warning: source too confusing\n" +
             not_converted},
        {"too few lists", "int (*f())();\n", 1, {"int a", "int b", "int c"}, "int (*f())();\n",
         "\nprog: warning: too few parameter lists in declaration of `f'\n"
         "t.c:1: warning: source too confusing\n" +
             not_converted},
        {"the search never looks past the recorded line", "extern int\nf();\n", 1, {"int a"},
         "extern int\nf();\n", "t.c:1: warning: source too confusing\n" + not_converted},
        {"the search never looks before the recorded line", "extern int\nf\n(\n);\n", 3,
         {"int a"}, "extern int\nf\n(\n);\n",
         "t.c:3: warning: source too confusing\n" + not_converted},
        {"unbalanced parentheses", "int f(;\n", 1, {"int a"}, "int f(;\n",
         "t.c:1: warning: source too confusing\n" + not_converted},
        {"a preprocessing line between the parentheses", "int f(\n#define X\n);\n", 1, {"int a"},
         "int f(\n#define X\n);\n", "t.c:2: warning: source too confusing\n" + not_converted},
    });
}

// The parameter texts come from another file: a name that is a macro here
// would be expanded.
TEST(DeclarationConversion, ParameterNamesThatAreMacrosHereAreRefused) {
    const std::string macro = "t.c:2: warning: `size' is a macro in this file\n";
    // "sizes" passes because only whole identifiers are compared with the file's macros.
    check_cases({
        {"a parameter's name", "#define size 64\nextern int f();\n", 2, {"char *p, int size"},
         "#define size 64\nextern int f();\n", macro + not_converted},
        {"a name in the second list", "#define size 64\nint (*f())();\n", 2,
         {"int a", "int size"}, "#define size 64\nint (*f())();\n", macro + not_converted},
        {"a type's name", "#define void int\nint f();\n", 2, {"void"},
         "#define void int\nint f();\n",
         "t.c:2: warning: `void' is a macro in this file\n" + not_converted},
        {"a longer name", "#define size 64\nextern int f();\n", 2, {"int sizes"},
         "#define size 64\nextern int f(int sizes);\n", ""},
    });
}

// The declaration the compiler listed may be one a macro made, or share its
// line with calls: a call's parentheses must never receive parameters.
TEST(DeclarationConversion, CallsAreNeverTakenForTheDeclaration) {
    // Two occurrences of f followed by '(' on the line make the search give up. A single one whose
    // parentheses hold anything but blanks and comments is a call, and is refused as well.
    const std::string confusing = "warning: source too confusing\n" + not_converted;
    check_cases({
        {"a call behind the declaration", "{\n    int f(); return f(x) + 1;\n}\n", 2, {"int a"},
         "{\n    int f(); return f(x) + 1;\n}\n", "t.c:2: " + confusing},
        {"a call without arguments behind the declaration", "{ int f(); return f(); }\n", 1,
         {"int a"}, "{ int f(); return f(); }\n", "t.c:1: " + confusing},
        {"a call before the declaration", "x = f(); extern int f();\n", 1, {"int a"},
         "x = f(); extern int f();\n", "t.c:1: " + confusing},
        {"a declaration made by a macro, a call on an earlier line",
         "int g(x) int x; { return f(x); }\nDECL(f);\n", 2, {"int a"},
         "int g(x) int x; { return f(x); }\nDECL(f);\n", "t.c:2: " + confusing},
        {"a call alone on the recorded line", "    return f(n);\n", 1, {"int a"},
         "    return f(n);\n", "t.c:1: " + confusing},
        {"a call with a comment and an argument", "    return f(/* n */ n);\n", 1, {"int a"},
         "    return f(/* n */ n);\n", "t.c:1: " + confusing},
        {"a call in the second list", "int (*f())(x);\n", 1, {"int a", "double"},
         "int (*f())(x);\n", "t.c:1: " + confusing},
    });
}

TEST(DeclarationConversion, OnlyOccurrencesBehindTheMarkCount) {
    // The definition's header and the declaration stand on one line, so f followed by '(' occurs
    // twice.
    const std::string line = "int f(a) int a; { return a; } extern int f();\n";
    const std::string converted = "int f(a) int a; { return a; } extern int f(int a);\n";
    const struct {
        const char* mark;  // the text is copied up to it first; null: nothing
        std::string expected, errors;
    } cases[] = {
        // As after the conversion of the definition's header.
        {" { return", converted, ""},
        {"return", converted, ""},
        {nullptr, line, "t.c:1: warning: source too confusing\n" + not_converted},
    };
    // Marking the text as edited up to mark hides every occurrence at or before the last edit,
    // which leaves only the declaration's f. With no mark, both count and the conversion is
    // refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark ? c.mark : "no mark");
        LoadedText loaded(line);
        DeclRecord* record = make_record("/edit/t.c", "f", 1, "extern int f ();");
        record->definition = make_record("/edit/d.c", "f", 1, "extern int f (int a);", {"int a"});
        Converted result = run_on(loaded, [&] {
            if (c.mark) loaded.edited_through(loaded.find(c.mark));
            convert_declaration(loaded.file, record, loaded.file.clean_begin);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(DeclarationConversion, QuietKeepsOnlyTheNotConvertedLine) {
    // Too few lists makes the run warn twice, then refuse: quiet drops both warnings and keeps
    // only the refusal line.
    DeclarationCase too_few = {"", "int (*f())();\n", 1, {"int a", "int b", "int c"}, "", ""};
    Converted result = convert_case(too_few, true);
    EXPECT_EQ(result.text, too_few.source);
    EXPECT_EQ(result.errors, not_converted);
}

TEST(DeclarationConversion, TwoOnOneLineOnlyInRecordOrder) {
    const std::string line = "extern int f(), g();\n";
    // Both orders run on the same line. A conversion skips any occurrence at or before the last
    // edit, so the result depends on which declaration is converted first.
    for (bool f_first : {true, false}) {
        SCOPED_TRACE(f_first ? "f first" : "g first");
        LoadedText loaded(line);
        DeclRecord* f = make_record("/edit/t.c", "f", 1, "extern int f ();");
        DeclRecord* g = make_record("/edit/t.c", "g", 1, "extern int g ();");
        f->definition = make_record("/edit/d.c", "f", 1, "extern int f (int a);", {"int a"});
        g->definition = make_record("/edit/d.c", "g", 1, "extern int g (long b);", {"long b"});
        Converted result = run_on(loaded, [&] {
            convert_declaration(loaded.file, f_first ? f : g, loaded.file.clean_begin);
            convert_declaration(loaded.file, f_first ? g : f, loaded.file.clean_begin);
        });
        // With f first, f's edit ends before g, so g's occurrence still lies behind the last edit
        // and is found.
        if (f_first) {
            EXPECT_EQ(result.text, "extern int f(int a), g(long b);\n");
            EXPECT_EQ(result.errors, "");
        } else {
            // f's search would have to pass g's converted list.
            EXPECT_EQ(result.text, "extern int f(), g(long b);\n");
            EXPECT_EQ(result.errors, "t.c:1: warning: source too confusing\n" + not_converted);
        }
    }
}

// A record without a definition link returns at once, with no message and no edit. A link whose
// definition lists va_alist is refused with a warning, which quiet drops.
TEST(DeclarationConversion, NoLinkOrAVarargsLinkLeavesItAlone) {
    for (bool quiet : {false, true}) {
        LoadedText loaded("extern int f();\n");
        set_quiet(quiet);
        DeclRecord* unlinked = make_record("/edit/t.c", "f", 1, "extern int f ();");
        DeclRecord* varargs = make_record("/edit/t.c", "f", 1, "extern int f ();");
        varargs->definition =
            make_record("/edit/d.c", "f", 4, "extern int f (va_alist);", {"va_alist"});
        Converted result = run_on(loaded, [&] {
            convert_declaration(loaded.file, unlinked, loaded.file.clean_begin);
            convert_declaration(loaded.file, varargs, loaded.file.clean_begin);
        });
        set_quiet(false);
        // In both modes the text stays as loaded: neither record reaches the editing step.
        EXPECT_EQ(result.text, "extern int f();\n");
        EXPECT_EQ(result.errors,
                  quiet ? "" : "t.c:1: warning: varargs function declaration not converted\n");
    }
}

}  // namespace
