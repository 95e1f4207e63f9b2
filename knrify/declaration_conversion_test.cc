#include "knrify/declaration_conversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/edit_test_support.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"

namespace {

// The files and functions the test records name.
Declarations declarations;

struct Declared {
    const char* name;
    int line;
    const char* text = "extern int f (int);";  // the prototype as listed
};

// A prototype declaration record of /edit/t.c.
std::unique_ptr<DeclRecord> declaration(const Declared& d) {
    std::unique_ptr<DeclRecord> record(new DeclRecord{});
    record->file = find_source_file(declarations, "/edit/t.c", true);
    record->func = lookup_or_add(declarations.functions, d.name);
    record->line = d.line;
    record->text = const_cast<char*>(d.text);
    record->is_prototyped = true;
    return record;
}

// Converts the declarations, in order, in text, under -q when quiet is set;
// returns the new text and sets *errors to what was printed.
std::string convert(const std::string& text, const std::vector<Declared>& records,
                    std::string* errors, bool quiet) {
    LoadedText loaded(text);
    set_quiet(quiet);
    testing::internal::CaptureStderr();
    for (const Declared& d : records)
        unprototype_declaration(loaded.file, declaration(d).get(),
                                loaded.file.advance_to_line(d.line));
    *errors = testing::internal::GetCapturedStderr();
    set_quiet(false);
    return loaded.output();
}

// The one message of a refusal of the declaration of function on line,
// for cause.
std::string refused(const std::string& cause, int line = 1, const std::string& function = "f") {
    return "t.c:" + std::to_string(line) + ": warning: declaration of function `" + function +
           "' not converted: " + cause + "\n";
}
const std::string not_once = "`f' followed by a list does not stand exactly once on its line";
const std::string not_its_list =
    "what follows `f' there is not its parameter list as the compiler saw it (a call, or a "
    "type made by a macro)";

struct Case {
    const char* what;
    std::string text;
    std::vector<Declared> records;
    std::string output;
    std::string errors;
};

void check(const Case& c, bool quiet = false) {
    std::string errors;
    EXPECT_EQ(convert(c.text, c.records, &errors, quiet), c.output) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
}

TEST(UnprototypeDeclaration, EmptiesTheLists) {
    // clang-format off
    const Case cases[] = {
        {"named parameters", "extern int f (int a, char *b);\n",
         {{"f", 1, "extern int f (int, char *);"}},
         "extern int f ();\n", ""},
        {"void", "int f(void);\n", {{"f", 1, "extern int f (void);"}}, "int f();\n", ""},
        {"returning a pointer to a function", "int (*f(int a))(double);\n",
         {{"f", 1, "extern int (*f (int)) (double);"}},
         "int (*f())();\n", ""},
        {"nested lists", "void (*f(int sig, void (*h)(int)))(int);\n",
         {{"f", 1, "extern void (*f (int, void (*) (int))) (int);"}},
         "void (*f())();\n", ""},
        {"comments before and inside the list", "int f /* c( */ (int a /* count */);\n",
         {{"f", 1}}, "int f /* c( */ (      /* count */);\n", ""},
        {"list on the next lines", "int x;\nextern int f\n  (int a,\n   char *b);\nint y;\n",
         {{"f", 2, "extern int f (int, char *);"}}, "int x;\nextern int f\n  ();\nint y;\n", ""},
        {"name at the start of its line", "extern int\nf(int a);\n", {{"f", 2}},
         "extern int\nf();\n", ""},
        {"name at the start of the file", "f(int a);\n", {{"f", 1}}, "f();\n", ""},
        {"a longer name is not the name", "int ff(int), f(char);\n",
         {{"f", 1, "extern int f (char);"}},
         "int ff(int), f();\n", ""},
        {"two on one line, in order", "int g(int), f(char);\n",
         {{"g", 1, "extern int g (int);"}, {"f", 1, "extern int f (char);"}},
         "int g(), f();\n", ""},
        {"last line without a newline", "int f(int a);", {{"f", 1}}, "int f();", ""},
        // The compiler respells types, drops qualifiers and storage classes,
        // adjusts arrays and functions to pointers.
        {"integer types respelled",
         "int f(unsigned n, long x, short s, signed char c, register int r, signed t);\n",
         {{"f", 1, "extern int f (unsigned int, long int, short int, signed char, int, int);"}},
         "int f();\n", ""},
        {"type names, tags and qualifiers",
         "int f(size_t n, FILE *fp, const char *s, struct tm *t, enum e *ep, union u *up);\n",
         {{"f", 1,
           "extern int f (size_t, FILE *, const char *, struct tm *, enum e *, union u *);"}},
         "int f();\n", ""},
        {"arrays, functions, restrict",
         "int f(volatile int *v, char buf[10], int g(int), double m[][3], char *restrict p);\n",
         {{"f", 1, "extern int f (volatile int *, char *, int (*) (int), double (*)[3], char *);"}},
         "int f();\n", ""},
    };
    // clang-format on
    for (const Case& c : cases) check(c);
}

TEST(UnprototypeDeclaration, RefusesWhatItCannotFindExactly) {
    // clang-format off
    const Case cases[] = {
        {"two on one line, the later first", "int g(int), f(char);\n",
         {{"f", 1, "extern int f (char);"}, {"g", 1, "extern int g (int);"}},
         "int g(int), f();\n", refused("`g' followed by a list does not stand exactly once on its line", 1, "g")},
        {"name only in a comment or a string", "int g(int); /* f(int) */ char *s = \"f(x)\";\n",
         {{"f", 1}}, "int g(int); /* f(int) */ char *s = \"f(x)\";\n",
         refused(not_once)},
        {"name not followed by a list", "int (f)(int);\n", {{"f", 1}}, "int (f)(int);\n",
         refused(not_once)},
        // The name must stand on the record's line: a call on an earlier line
        // is not the declaration.
        {"declared through a macro after a call",
         "int h(a) int a; { return f(a); }\nDECLARE(f);\n", {{"f", 2}},
         "int h(a) int a; { return f(a); }\nDECLARE(f);\n",
         refused(not_once, 2)},
        // Nor may it be one of two on the line.
        {"block-scope declaration and a call on one line",
         "int main(void) { extern int f(int); return f(3); }\n", {{"f", 1}},
         "int main(void) { extern int f(int); return f(3); }\n", refused(not_once)},
        {"list that never closes", "int f(int a,\n", {{"f", 1}}, "int f(int a,\n",
         refused("its parameter list is not balanced")},
        // An attribute may name the parameters; without the prototype the
        // compiler rejects it.
        {"attribute after the list", "extern int f(int *p) __attribute__((nonnull));\n",
         {{"f", 1, "extern int f (int *);"}}, "extern int f(int *p) __attribute__((nonnull));\n",
         refused("`__attribute__' may need the prototype", 1)},
        {"attribute on the line before",
         "int x;\n__attribute ((access (read_only, 1)))\nint f(int *p);\n",
         {{"f", 3, "extern int f (int *);"}},
         "int x;\n__attribute ((access (read_only, 1)))\nint f(int *p);\n",
         refused("`__attribute' may need the prototype", 2)},
        {"attribute of another declarator of the statement",
         "int f(int *p), g(int *q) __attribute__((nonnull));\n",
         {{"f", 1, "extern int f (int *);"}},
         "int f(int *p), g(int *q) __attribute__((nonnull));\n",
         refused("`__attribute__' may need the prototype", 1)},
    };
    // clang-format on
    for (const Case& c : cases) check(c);
}

// A call of the function on the record's line is not its declaration, even
// when the declaration is nowhere else to be found there: the listing may
// name the wrong line, or a macro made the declaration.
TEST(UnprototypeDeclaration, RefusesACallForTheDeclaration) {
    const char* const int_f = "extern int f (int);";
    // clang-format off
    const Case cases[] = {
        {"argument named like no type", "{\n    return f(y) + 1;\n}\n", {{"f", 2, int_f}},
         "{\n    return f(y) + 1;\n}\n", refused(not_its_list, 2)},
        {"after a declaration made by a macro", "{\n    DECL(f); return f(x);\n}\n",
         {{"f", 2, int_f}}, "{\n    DECL(f); return f(x);\n}\n", refused(not_its_list, 2)},
        {"argument named like a structure tag", "{\n    return f(buf);\n}\n",
         {{"f", 2, "extern int f (struct buf *);"}}, "{\n    return f(buf);\n}\n",
         refused(not_its_list, 2)},
        {"no arguments", "{\n    return f();\n}\n", {{"f", 2, "extern int f (void);"}},
         "{\n    return f();\n}\n", refused(not_its_list, 2)},
        {"cast", "{\n    f((int) y);\n}\n", {{"f", 2, int_f}}, "{\n    f((int) y);\n}\n",
         refused(not_its_list, 2)},
        {"expression holding the type", "{\n    f(x + (int) y);\n}\n", {{"f", 2, int_f}},
         "{\n    f(x + (int) y);\n}\n", refused(not_its_list, 2)},
        {"sizeof", "{\n    f(sizeof (int));\n}\n", {{"f", 2, int_f}},
         "{\n    f(sizeof (int));\n}\n", refused(not_its_list, 2)},
        {"number and address", "{\n    f(1, &x);\n}\n", {{"f", 2, "extern int f (int, int *);"}},
         "{\n    f(1, &x);\n}\n", refused(not_its_list, 2)},
        // A type made by a macro cannot be told from an argument.
        {"type made by a macro", "int f(VOID *p);\n", {{"f", 1, "extern int f (void *);"}},
         "int f(VOID *p);\n", refused(not_its_list)},
    };
    // clang-format on
    for (const Case& c : cases) check(c);
}

// The comments of an emptied list stay between its parentheses, line breaks
// and all; what they cannot be kept without (a preprocessing line) makes
// the declaration stay as it was.
TEST(UnprototypeDeclaration, KeepsTheCommentsOfItsLists) {
    // clang-format off
    const Case cases[] = {
        {"after each parameter", "extern int f(int a /* count */, char *b /* name */);\n",
         {{"f", 1, "extern int f (int, char *);"}},
         "extern int f(      /* count */          /* name */);\n", ""},
        {"over two lines", "extern int f(int a, /* count\n   of b */ char *b);\nint y;\n",
         {{"f", 1, "extern int f (int, char *);"}},
         "extern int f(       /* count\n   of b */        );\nint y;\n", ""},
        {"in both lists", "int (*f(int a /* n */))(double /* x */);\n",
         {{"f", 1, "extern int (*f (int)) (double);"}},
         "int (*f(      /* n */))(       /* x */);\n", ""},
        {"preprocessing line", "int f(int a,\n#ifdef WIDE\n  long b\n#else\n  int b\n#endif\n  );\n",
         {{"f", 1, "extern int f (int, int);"}},
         "int f(int a,\n#ifdef WIDE\n  long b\n#else\n  int b\n#endif\n  );\n",
         refused("a preprocessing line in its parameter list", 2)},
    };
    // clang-format on
    for (const Case& c : cases) check(c);
}

TEST(UnprototypeDeclaration, QuietKeepsOnlyTheRefusal) {
    check({"quiet", "int g(int);\n", {{"f", 1}}, "int g(int);\n", refused(not_once)}, true);
}

// Emptying the list of a variadic prototype would put it in conflict with the
// definition, which keeps its prototype.
TEST(UnprototypeDeclaration, VariadicStaysWithAWarning) {
    const char text[] = "int f(const char *fmt, ...);\n";
    const Declared variadic = {"f", 1, "extern int f (const char *, ...);"};
    check({"variadic",
           text,
           {variadic},
           text,
           "t.c:1: warning: declaration of stdarg not converted\n"});
    check({"variadic, quiet", text, {variadic}, text, ""}, true);
}

TEST(LastOfLine, StopsAtTheNewlineOrTheEndOfTheText) {
    LoadedText loaded("ab\n\ncd");
    EXPECT_EQ(last_of_line(loaded.file, loaded.file.clean_begin), loaded.find("b"));
    EXPECT_EQ(last_of_line(loaded.file, loaded.find("\n\n") + 1), loaded.find("\n\n"));
    EXPECT_EQ(last_of_line(loaded.file, loaded.find("cd")), loaded.find("d"));
}

}  // namespace
