/*
 * Tests of unprototype_definition, driven through a record built the way the listing would give
 * it. Each case loads its text, converts the one definition under the chosen style and quietness
 * while standard error is captured, then compares the edited text and every printed message with
 * what the case expects. The cases run under two styles: the compiler's declarations
 * (listing_style) or the parameters' own source texts (source_style). They cover conversions that
 * must come out exactly, refusals that must leave the text untouched with one message naming the
 * cause, and what -q still prints.
 */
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
    // The function's name; the record's func is looked up or added under it, and it is the name
    // the header must show before its own parameter list.
    const char* name;
    // The line the record names, which is the line locate_header_close searches for the header's
    // ')' and the body's '{'.
    int line;
    // Tested for an ellipsis: "..." here makes the definition stay as it was with the stdarg
    // warning.
    const char* text;  // the prototype
    // The number of parameter lists in the declarator, not of parameters: g_a's "int (*g (int a))
    // (double)" has 2. The header must end in exactly that many lists, or the definition is
    // refused.
    int formals_count;
    // Written as they stand into the function's own list, so "a, b" turns "f(int a, char *b)" into
    // "f(a, b)"; empty leaves "f()".
    const char* names;
    // The compiler's declarations, one per parameter, each ending in ';'. Under listing_style each
    // becomes a line of its own after the indent; without its ';' (f_unended) the definition is
    // refused.
    const char* declarations;
};

// Builds the record unprototype_definition reads. The casts only fit the record's char* fields;
// the texts are string literals that last the whole run.
std::unique_ptr<DeclRecord> definition(const Defined& d) {
    std::unique_ptr<DeclRecord> record(new DeclRecord{});
    // Every record names the same file, shown in messages as "t.c" (see refused_f), whatever text
    // the case loads.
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

// The declarations as the compiler spells them (--listing-types), and as the
// source does, each after the default indent.
const DefinitionStyle listing_style = {"     ", true};
const DefinitionStyle source_style = {"     ", false};

// Converts the definition in text, under -q when quiet is set; returns the
// new text and sets *errors to what was printed.
std::string convert(const std::string& text, const Defined& d, std::string* errors, bool quiet,
                    const DefinitionStyle& style) {
    // The loaded text stands in for the file; output() below returns it with every edit applied.
    LoadedText loaded(text);
    // Quietness is set before capture starts and put back to false afterwards, so no later case
    // runs under -q by accident.
    set_quiet(quiet);
    testing::internal::CaptureStderr();
    // The record from definition(d) is a temporary that lives until the end of this statement, so
    // it outlives the conversion. advance_to_line gives the start of the record's line.
    unprototype_definition(loaded.file, definition(d).get(), loaded.file.advance_to_line(d.line),
                           style);
    *errors = testing::internal::GetCapturedStderr();
    set_quiet(false);
    return loaded.output();
}

// formals_count is 1 for each of these but g_a: they have a single list.
const Defined f_a_b = {"f", 1, "extern int f (int a, char *b);", 1, "a, b", "int a; char *b;"};
const Defined f_a = {"f", 1, "extern int f (int a);", 1, "a", "int a;"};
// No names and no declarations: "int f(void) {" becomes "int f()" with only the line break before
// the brace inserted.
const Defined f_void = {"f", 1, "extern int f (void);", 1, "", ""};
// Two lists: the inner "(int a)" after g receives "a" and the outer "(double)" is emptied, as in
// "int (*g(a))()".
const Defined g_a = {"g", 1, "extern int (*g (int a)) (double);", 2, "a", "int a;"};
// The one message of a refusal of f or g, on line 1 unless said otherwise.
std::string refused_f(const std::string& cause, int line = 1) {
    // The exact text a refusal prints: the shown file name, the line of the place it names, and
    // the cause after the colon.
    return "t.c:" + std::to_string(line) +
           ": warning: definition of function `f' not converted: " + cause + "\n";
}
std::string refused_g(const std::string& cause) {
    return "t.c:1: warning: definition of function `g' not converted: " + cause + "\n";
}

struct Case {
    const char* what;
    std::string text;
    Defined record;
    std::string output;
    std::string errors;
};

// Both the text and the messages are compared, so a refusal that also edited the text, or a
// conversion that printed something, fails.
void check(const Case& c, const DefinitionStyle& style, bool quiet = false) {
    std::string errors;
    EXPECT_EQ(convert(c.text, c.record, &errors, quiet, style), c.output) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
}

// The declarations as the compiler's listing spells them.
TEST(UnprototypeDefinition, ConvertsWithListingTypes) {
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
        // The header is the one the line's first brace follows, not the
        // last list of the line.
        {"body starting with a call on the header's line", "int f(int a) { g(1, 2); return (a); }\n",
         f_a, "int f(a)\n     int a;\n { g(1, 2); return (a); }\n", ""},
        {"body starting with a call on the brace's line", "int f(int a)\n{ return g(a); }\n",
         f_a_at_2, "int f(a)\n     int a;\n{ return g(a); }\n", ""},
        {"structure on the line before the header",
         "struct s { int x; }; int f(int a) { return (a); }\n", f_a,
         "struct s { int x; }; int f(a)\n     int a;\n { return (a); }\n", ""},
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
    // Every case here takes its declaration lines from the records' formal_decls, not from the
    // source.
    for (const Case& c : cases) check(c, listing_style);
}

// The indent is copied as given, a tab here, in both styles; the brace that stood on the header's
// line still keeps the blank before it on its own line.
TEST(UnprototypeDefinition, IndentIsUsedVerbatim) {
    for (bool listing_types : {false, true})
        check({"tab", "int f(int a, char *b) {\n}\n", f_a_b,
               "int f(a, b)\n\tint a;\n\tchar *b;\n {\n}\n", ""},
              {"\t", listing_types});
}

TEST(UnprototypeDefinition, RefusesWhatItCannotConvertExactlyWithListingTypes) {
    // clang-format off
    const Defined variadic = {"f", 1, "extern int f (const char *fmt, ...);", 1, "fmt",
                              "const char *fmt;"};
    // The compiler's text for a structure defined in the list holds ';' of its own, so splitting
    // at ';' would not give one declaration per line.
    const Defined f_struct = {"f", 1, "extern int f (struct {int x; int y;} s);", 1, "s",
                              "struct {int x; int y;} s;"};
    // clang-format on
    const Defined f_unended = {"f", 1, "extern int f (int a);", 1, "a", "int a"};
    // Used as both input and expected output: the declaration without its ';' must leave the text
    // as it was.
    const std::string unchanged_f_a = "int f(int a) {\n}\n";
    // The one cause printed for both the structure body and the missing ';'.
    const std::string unplaceable = "the compiler's declarations of its parameters cannot stand one per line";
    const Case cases[] = {
        {"variadic", "int f(const char *fmt, ...) {\n}\n", variadic,
         "int f(const char *fmt, ...) {\n}\n",
         "t.c:1: warning: definition of stdarg not converted\n"},
        {"name made by a macro", "int NAME(int a) {\n}\n", f_a, "int NAME(int a) {\n}\n",
         refused_f("found `NAME' where its name should stand")},
        {"name mismatch in the inner list", "int (*h(int a))(double) {\n}\n", g_a,
         "int (*h(int a))(double) {\n}\n", refused_g("found `h' where its name should stand")},
        {"blank between the closing parentheses", "int (*g(int a) )(double) {\n}\n", g_a,
         "int (*g(int a) )(double) {\n}\n",
         refused_g("its header does not end in the compiler's 2 parameter list(s)")},
        {"no identifier before the list", "int NAME(f)(int a) {\n}\n", f_a,
         "int NAME(f)(int a) {\n}\n", refused_f("no identifier before its parameter list")},
        {"no brace after the header", "int f(int a);\n", f_a, "int f(int a);\n",
         refused_f("no parameter list followed by the body's brace on its line")},
        // The compiler's text for a structure defined in a parameter list
        // holds ';' of its own, and a declaration without its ';' cannot be
        // placed on a line of its own: both are refused, not mangled.
        {"structure body among the declarations", "int f(struct {int x; int y;} s) {\n}\n",
         f_struct, "int f(struct {int x; int y;} s) {\n}\n", refused_f(unplaceable)},
        {"declaration without its ';'", unchanged_f_a, f_unended, unchanged_f_a,
         refused_f(unplaceable)},
        // What the compiler's declarations do not hold would vanish from the
        // file: a type macro, an array size macro, a qualifier it drops.
        {"type macro",
         "int f(WORD x) {\n}\n",
         {"f", 1, "extern int f (short unsigned int x);", 1, "x", "short unsigned int x;"},
         "int f(WORD x) {\n}\n", refused_f("`WORD' would be lost")},
        {"array size macro",
         "int f(int n,\n      char buf[BUFSZ]) {\n}\n",
         {"f", 2, "extern int f (int n, char *buf);", 1, "n, buf", "int n; char *buf;"},
         "int f(int n,\n      char buf[BUFSZ]) {\n}\n", refused_f("`BUFSZ' would be lost", 2)},
        // Dropping the code of the list would leave its preprocessing lines
        // governing nothing.
        {"preprocessing line in the list",
         "int f(int a,\n#ifdef WIDE\n      char *b\n#else\n      char *b\n#endif\n      ) {\n}\n",
         {"f", 7, "extern int f (int a, char *b);", 1, "a, b", "int a; char *b;"},
         "int f(int a,\n#ifdef WIDE\n      char *b\n#else\n      char *b\n#endif\n      ) {\n}\n",
         refused_f("a preprocessing line in its parameter list", 2)},
        // A typedef name that brings a qualifier: the compiler writes the
        // qualifier as well, and the declaration would hold it twice.
        {"qualifier brought by a typedef name",
         "int f(cint a, const char *s) {\n}\n",
         {"f", 1, "extern int f (const cint a, const char *s);", 1, "a, s",
          "const cint a; const char *s;"},
         "int f(cint a, const char *s) {\n}\n", refused_f("`const' would be added")},
        {"attribute before the name",
         "__attribute__((nonnull)) int f(int a) {\n}\n", f_a,
         "__attribute__((nonnull)) int f(int a) {\n}\n",
         refused_f("`__attribute__' may need the prototype")},
        {"attribute between the header and the body",
         "int f(int a) __attribute__((cold)) {\n}\n", f_a,
         "int f(int a) __attribute__((cold)) {\n}\n",
         refused_f("`__attribute__' may need the prototype")},
        // Qualifiers as the compiler writes them, twice each: refused, not
        // copied.
        {"doubled qualifiers",
         "int f(const int a) {\n}\n",
         {"f", 1, "extern int f (const const int a);", 1, "a", "const const int a;"},
         "int f(const int a) {\n}\n", refused_f("`const' would be added")},
        {"restrict",
         "int f(char *restrict p) {\n}\n",
         {"f", 1, "extern int f (char *p);", 1, "p", "char *p;"},
         "int f(char *restrict p) {\n}\n", refused_f("`restrict' would be lost")},
    };
    // Each of these must leave the text byte for byte as it was and print only its one message.
    for (const Case& c : cases) check(c, listing_style);
}

// The declarations as the author wrote the parameters: macros, array
// brackets, typedef names and the order of the type words stay; the lists
// of function declarators are emptied; comments stay in the header's list.
TEST(UnprototypeDefinition, ConvertsWithTheSourcesParameterTexts) {
    // Here the declarations are the parameters' own texts: the compiler's respellings in the
    // records ("long unsigned int", "char **argv") must not appear in the output.
    const Case cases[] = {
        {"type words as written",
         "void *copy(unsigned long n, const char *src, short s) {\n}\n",
         {"copy", 1, "extern void *copy (long unsigned int n, const char *src, short int s);", 1,
          "n, src, s", "long unsigned int n; const char *src; short int s;"},
         "void *copy(n, src, s)\n     unsigned long n;\n     const char *src;\n     short s;\n"
         " {\n}\n",
         ""},
        {"arrays, macros and typedef names kept",
         "int f(char *argv[], char buf[BUFSZ], WORD w, cint c) {\n}\n",
         {"f", 1, "extern int f (char **argv, char *buf, short unsigned int w, const cint c);", 1,
          "argv, buf, w, c", "char **argv; char *buf; short unsigned int w; const cint c;"},
         "int f(argv, buf, w, c)\n     char *argv[];\n     char buf[BUFSZ];\n     WORD w;\n"
         "     cint c;\n {\n}\n",
         ""},
        {"function pointers and function parameters",
         "int f(int (*cmp)(const void *, const void *), void cb(int),\n"
         "      void (*(*pick)(int))(double)) {\n}\n",
         {"f", 2,
          "extern int f (int (*cmp) (const void *, const void *), void (*cb) (int), "
          "void (*(*pick) (int)) (double));",
          1, "cmp, cb, pick", "int (*cmp)(); void (*cb)(); void (*(*pick)())();"},
         "int f(cmp, cb, pick)\n"
         "     int (*cmp)();\n     void cb();\n     void (*(*pick)())();\n {\n}\n",
         ""},
        {"comments and line breaks",
         "int f(register int a, /* count */\n      struct node /* the list */ *node) {\n}\n",
         {"f", 2, "extern int f (int a, struct node *node);", 1, "a, node",
          "int a; struct node *node;"},
         "int f(a, node                /* count */\n                  /* the list */      )\n"
         "     register int a;\n     struct node *node;\n {\n}\n",
         ""},
        {"no parameters", "int f(void) {\n}\n", f_void, "int f()\n {\n}\n", ""},
    };
    // source_style takes the declarations from the header's list; the records' formal_decls do not
    // reach the output here.
    for (const Case& c : cases) check(c, source_style);
}

TEST(UnprototypeDefinition, RefusesParameterTextsThatDoNotSplitWithCertainty) {
    // The compiler saw two parameters, ctx and error, where the source list holds one text, since
    // CTX_ARG expands to one of them.
    const Defined f_ctx_error = {"f", 1, "extern int f (void *ctx, int error);", 1, "ctx, error",
                                 "void *ctx; int error;"};
    // Each case is a list whose texts cannot be matched one for one with the compiler's
    // parameters; the message names how they fail to match.
    const Case cases[] = {
        {"macro that makes a parameter", "int f(CTX_ARG int error) {\n}\n", f_ctx_error,
         "int f(CTX_ARG int error) {\n}\n",
         refused_f("its parameter list holds 1 parameters, the compiler saw 2 (a macro?)")},
        {"macro that makes the whole parameter", "int f(ARG) {\n}\n", f_a, "int f(ARG) {\n}\n",
         refused_f("`ARG' does not declare `a', the compiler's name of parameter 1")},
        {"structure defined in the list", "int f(struct {int x;} a) {\n}\n", f_a,
         "int f(struct {int x;} a) {\n}\n",
         refused_f("a structure defined in its parameter list")},
        {"literal in the list", "int f(char a[sizeof \"ab\"]) {\n}\n", f_a,
         "int f(char a[sizeof \"ab\"]) {\n}\n", refused_f("a literal in its parameter list")},
    };
    // Run under source_style because these refusals come from splitting the source's own list.
    for (const Case& c : cases) check(c, source_style);
}

TEST(UnprototypeDefinition, QuietKeepsTheRefusals) {
    // Under -q a variadic definition still prints its stdarg warning; the declaration tests show a
    // variadic declaration printing nothing under -q.
    const Defined variadic = {"f", 1, "extern int f (int a, ...);", 1, "a", "int a;"};
    check({"variadic", "int f(int a, ...) {\n}\n", variadic, "int f(int a, ...) {\n}\n",
           "t.c:1: warning: definition of stdarg not converted\n"},
          listing_style, true);
    // Refusals are printed under -q as well, each with the same text as when loud.
    check({"no header", "int f(int a);\n", f_a, "int f(int a);\n",
           refused_f("no parameter list followed by the body's brace on its line")},
          listing_style, true);
    // A name mismatch found while checking the header is reported under -q in the same form.
    check({"mismatch", "int NAME(int a) {\n}\n", f_a, "int NAME(int a) {\n}\n",
           refused_f("found `NAME' where its name should stand")},
          listing_style, true);
    // A word the compiler's declarations drop is still reported under -q, and the text stays as it
    // was.
    check({"lost word", "int f(WORD a) {\n}\n", f_a, "int f(WORD a) {\n}\n",
           refused_f("`WORD' would be lost")},
          listing_style, true);
}

}  // namespace
