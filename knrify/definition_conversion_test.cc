#include "knrify/definition_conversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editing/edit_test_support.h"
#include "listing/name_table.h"
#include "listing/records.h"

namespace {

// The files and functions the test records name.
Declarations declarations;

// A prototype definition of /edit/t.c as the listing gives it.
struct Defined {
    const char* name;
    int line;
    const char* text;  // the prototype
    int formals_count;
    const char* names;
    const char* declarations;
};

std::unique_ptr<DeclRecord> definition(const Defined& d) {
    std::unique_ptr<DeclRecord> record(new DeclRecord{});
    record->file = find_source_file(declarations, "/edit/t.c", true);
    record->func = lookup_or_add(declarations.functions, d.name);
    record->line = d.line;
    record->text = const_cast<char*>(d.text);
    record->is_definition = true;
    record->is_prototyped = true;
    record->formals_count = d.formals_count;
    record->formal_names = const_cast<char*>(d.names);
    record->formal_decls = const_cast<char*>(d.declarations);
    return record;
}

// What each parameter declaration starts with unless -i says otherwise.
const char default_indent[] = "     ";

// Converts the definition in text, under -q when quiet is set; returns the
// new text and sets *errors to what was printed.
std::string convert(const std::string& text, const Defined& d, std::string* errors, bool quiet,
                    const char* indent) {
    LoadedText loaded(text);
    set_quiet(quiet);
    testing::internal::CaptureStderr();
    unprototype_definition(loaded.file, definition(d).get(), loaded.file.advance_to_line(d.line),
                           indent);
    *errors = testing::internal::GetCapturedStderr();
    set_quiet(false);
    return loaded.output();
}

const Defined f_a_b = {"f", 1, "extern int f (int a, char *b);", 1, "a, b", "int a; char *b;"};
const Defined f_a = {"f", 1, "extern int f (int a);", 1, "a", "int a;"};
const Defined f_void = {"f", 1, "extern int f (void);", 1, "", ""};
const Defined g_a = {"g", 1, "extern int (*g (int a)) (double);", 2, "a", "int a;"};
const char not_converted_f[] = "prog: definition of function `f' not converted\n";
const char not_converted_g[] = "prog: definition of function `g' not converted\n";
const char confused_1[] = "t.c: 1: warning: source too confusing\n";

struct Case {
    const char* what;
    std::string text;
    Defined record;
    std::string output;
    std::string errors;
};

void check(const Case& c, bool quiet = false, const char* indent = default_indent) {
    std::string errors;
    EXPECT_EQ(convert(c.text, c.record, &errors, quiet, indent), c.output) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
}

TEST(UnprototypeDefinition, Converts) {
    Defined f_a_at_2 = f_a;
    f_a_at_2.line = 2;
    Defined f_a_b_at_4 = f_a_b;
    f_a_b_at_4.line = 4;
    const Case cases[] = {
        {"brace on the header's line", "int f(int a, char *b) {\n  return 0;\n}\n", f_a_b,
         "int f(a, b)\n     int a;\n     char *b;\n {\n  return 0;\n}\n", ""},
        {"brace on its own line", "int f(int a)\n{\n}\n", f_a_at_2, "int f(a)\n     int a;\n{\n}\n",
         ""},
        {"no parameters", "int f(void) {\n}\n", f_void, "int f()\n {\n}\n", ""},
        {"old style without parameters", "int f() {\n}\n", f_void, "int f()\n {\n}\n", ""},
        {"returning a pointer to a function", "int (*g(int a))(double) {\n}\n", g_a,
         "int (*g(a))()\n     int a;\n {\n}\n", ""},
        {"header over several lines, comments kept in and outside the lists",
         "static int\nf (int a, /* the count */\n   char *b) /* body: */\n{\n}\n", f_a_b_at_4,
         "static int\nf (a, b       /* the count */\n          )\n     int a;\n"
         "     char *b; /* body: */\n{\n}\n",
         ""},
        {"comments in both lists", "int (*g(int a /* n */))(double /* x */) {\n}\n", g_a,
         "int (*g(a      /* n */))(       /* x */)\n     int a;\n {\n}\n", ""},
        {"body on the header's line", "int f(int a) { return a; }\n", f_a,
         "int f(a)\n     int a;\n { return a; }\n", ""},
        // The compiler's declarations may spell the types differently, and
        // leave out the parameter types of function pointers.
        {"types spelled differently",
         "int f(long n, char *argv[], int a[10]) {\n}\n",
         {"f", 1, "extern int f (long int n, char **argv, int *a);", 1, "n, argv, a",
          "long int n; char **argv; int *a;"},
         "int f(n, argv, a)\n     long int n;\n     char **argv;\n     int *a;\n {\n}\n",
         ""},
        {"function pointer parameter",
         "int f(int (*cmp)(const void *, const void *)) {\n}\n",
         {"f", 1, "extern int f (int (*cmp) (const void *, const void *));", 1, "cmp",
          "int (*cmp)();"},
         "int f(cmp)\n     int (*cmp)();\n {\n}\n",
         ""},
        {"name at the start of the file", "f(int a) {\n}\n", f_a, "f(a)\n     int a;\n {\n}\n", ""},
        // Qualifiers as the driver leaves them: once each.
        {"qualifiers",
         "int f(const int a, const char *const s, const volatile int v) {\n}\n",
         {"f", 1,
          "extern int f (const int a, const char *const s, volatile const int v);", 1,
          "a, s, v", "const int a; const char *const s; volatile const int v;"},
         "int f(a, s, v)\n     const int a;\n     const char *const s;\n"
         "     volatile const int v;\n {\n}\n",
         ""},
        // The inserted lines end as the file's lines do.
        {"CRLF, brace on its own line", "int f(int a)\r\n{\r\n}\r\n", f_a_at_2,
         "int f(a)\r\n     int a;\r\n{\r\n}\r\n", ""},
        {"CRLF, brace on the header's line", "int f(int a, char *b) {\r\n}\r\n", f_a_b,
         "int f(a, b)\r\n     int a;\r\n     char *b;\r\n {\r\n}\r\n", ""},
    };
    for (const Case& c : cases) check(c);
}

TEST(UnprototypeDefinition, IndentIsUsedVerbatim) {
    check({"tab", "int f(int a, char *b) {\n}\n", f_a_b,
           "int f(a, b)\n\tint a;\n\tchar *b;\n {\n}\n", ""},
          false, "\t");
}

TEST(UnprototypeDefinition, RefusesWhatItCannotConvertExactly) {
    // clang-format off
    const Defined variadic = {"f", 1, "extern int f (const char *fmt, ...);", 1, "fmt",
                              "const char *fmt;"};
    const Defined f_struct = {"f", 1, "extern int f (struct {int x; int y;} s);", 1, "s",
                              "struct {int x; int y;} s;"};
    // clang-format on
    const Defined f_unended = {"f", 1, "extern int f (int a);", 1, "a", "int a"};
    const std::string unchanged_f_a = "int f(int a) {\n}\n";
    const Case cases[] = {
        {"variadic", "int f(const char *fmt, ...) {\n}\n", variadic,
         "int f(const char *fmt, ...) {\n}\n",
         "t.c: 1: warning: definition of stdarg not converted\n"},
        {"name made by a macro", "int NAME(int a) {\n}\n", f_a, "int NAME(int a) {\n}\n",
         "t.c: 1: warning: found `NAME' but expected `f'\n" + std::string(not_converted_f)},
        {"name mismatch in the inner list", "int (*h(int a))(double) {\n}\n", g_a,
         "int (*h(int a))(double) {\n}\n",
         "t.c: 1: warning: found `h' but expected `g'\n" + std::string(not_converted_g)},
        {"parenthesised expression on the header's line", "int f(int a) { return (a); }\n", f_a,
         "int f(int a) { return (a); }\n", confused_1 + std::string(not_converted_f)},
        {"blank between the closing parentheses", "int (*g(int a) )(double) {\n}\n", g_a,
         "int (*g(int a) )(double) {\n}\n", confused_1 + std::string(not_converted_g)},
        {"no identifier before the list", "int NAME(f)(int a) {\n}\n", f_a,
         "int NAME(f)(int a) {\n}\n", confused_1 + std::string(not_converted_f)},
        {"no brace after the header", "int f(int a);\n", f_a, "int f(int a);\n",
         confused_1 + std::string(not_converted_f)},
        // The compiler's text for a structure defined in a parameter list
        // holds ';' of its own, and a declaration without its ';' cannot be
        // placed on a line of its own: both are refused, not mangled.
        {"structure body among the declarations", "int f(struct {int x; int y;} s) {\n}\n",
         f_struct, "int f(struct {int x; int y;} s) {\n}\n", not_converted_f},
        {"declaration without its ';'", unchanged_f_a, f_unended, unchanged_f_a, not_converted_f},
        // What the compiler's declarations do not hold would vanish from the
        // file: a type macro, an array size macro, a qualifier it drops.
        {"type macro",
         "int f(WORD x) {\n}\n",
         {"f", 1, "extern int f (short unsigned int x);", 1, "x", "short unsigned int x;"},
         "int f(WORD x) {\n}\n",
         "t.c: 1: warning: `WORD' would be lost\n" + std::string(not_converted_f)},
        {"array size macro",
         "int f(int n,\n      char buf[BUFSZ]) {\n}\n",
         {"f", 2, "extern int f (int n, char *buf);", 1, "n, buf", "int n; char *buf;"},
         "int f(int n,\n      char buf[BUFSZ]) {\n}\n",
         "t.c: 2: warning: `BUFSZ' would be lost\n" + std::string(not_converted_f)},
        // Dropping the code of the list would leave its preprocessing lines
        // governing nothing.
        {"preprocessing line in the list",
         "int f(int a,\n#ifdef WIDE\n      char *b\n#else\n      char *b\n#endif\n      ) {\n}\n",
         {"f", 7, "extern int f (int a, char *b);", 1, "a, b", "int a; char *b;"},
         "int f(int a,\n#ifdef WIDE\n      char *b\n#else\n      char *b\n#endif\n      ) {\n}\n",
         "t.c: 2: warning: source too confusing\n" + std::string(not_converted_f)},
        // A typedef name that brings a qualifier: the compiler writes the
        // qualifier as well, and the declaration would hold it twice.
        {"qualifier brought by a typedef name",
         "int f(cint a, const char *s) {\n}\n",
         {"f", 1, "extern int f (const cint a, const char *s);", 1, "a, s",
          "const cint a; const char *s;"},
         "int f(cint a, const char *s) {\n}\n",
         "t.c: 1: warning: `const' would be added\n" + std::string(not_converted_f)},
        {"attribute before the name",
         "__attribute__((nonnull)) int f(int a) {\n}\n", f_a,
         "__attribute__((nonnull)) int f(int a) {\n}\n",
         "t.c: 1: warning: `__attribute__' may need the prototype\n" + std::string(not_converted_f)},
        // Qualifiers as the compiler writes them, twice each: refused, not
        // copied.
        {"doubled qualifiers",
         "int f(const int a) {\n}\n",
         {"f", 1, "extern int f (const const int a);", 1, "a", "const const int a;"},
         "int f(const int a) {\n}\n",
         "t.c: 1: warning: `const' would be added\n" + std::string(not_converted_f)},
        {"restrict",
         "int f(char *restrict p) {\n}\n",
         {"f", 1, "extern int f (char *p);", 1, "p", "char *p;"},
         "int f(char *restrict p) {\n}\n",
         "t.c: 1: warning: `restrict' would be lost\n" + std::string(not_converted_f)},
    };
    for (const Case& c : cases) check(c);
}

TEST(UnprototypeDefinition, QuietKeepsTheMismatchAndTheRefusal) {
    const Defined variadic = {"f", 1, "extern int f (int a, ...);", 1, "a", "int a;"};
    check({"variadic", "int f(int a, ...) {\n}\n", variadic, "int f(int a, ...) {\n}\n", ""}, true);
    check({"confused", "int f(int a) { return (a); }\n", f_a, "int f(int a) { return (a); }\n",
           not_converted_f},
          true);
    check({"mismatch", "int NAME(int a) {\n}\n", f_a, "int NAME(int a) {\n}\n",
           "t.c: 1: warning: found `NAME' but expected `f'\n" + std::string(not_converted_f)},
          true);
    check({"lost word", "int f(WORD a) {\n}\n", f_a, "int f(WORD a) {\n}\n", not_converted_f},
          true);
}

}  // namespace
