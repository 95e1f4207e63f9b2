#include "cdrv/listing_repair.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* source;
    long recorded;  // the line the compiler wrote
    const char* name;
    long expected;
};

std::unique_ptr<CleanSource> clean(const char* text) {
    std::unique_ptr<CleanSource> source = clean_source_of(text);
    EXPECT_NE(source, nullptr) << text;
    return source;
}

TEST(ListingRepair, DefinitionLine) {
    const LineCase cases[] = {
        // Old-style parameter declarations: the first one's line.
        {"int f(a, b)\n  int a;\n  char *b;\n{\n}\n", 1, "f", 2},
        {"int f(a) int a; {\n}\n", 1, "f", 1},
        // Name, list and declarations each on a line of their own.
        {"static int\nf\n(a)\nint a;\n{ return a; }\n", 2, "f", 4},
        // A prototype header spread over lines: the body's brace.
        {"int g (int x,\n   int y)\n{\n}\n", 1, "g", 3},
        {"int g(void) {\n}\n", 1, "g", 1},
        // Returning a pointer to a function, with both lists followed.
        {"int (*h(int a))(double)\n{\n}\n", 1, "h", 2},
        {"void (*s(int n, void (*p)(int)))\n  (int)\n{\n}\n", 1, "s", 3},
        // Comments and directives between the header and the body are blank.
        {"int f(a) /* (x) */\n#define X {\n  int a; {\n}\n", 1, "f", 3},
        // The name inside a longer word, or a call of it, comes after the header.
        {"int ff, f(a) int a; { return f(a - 1); }\n", 1, "f", 1},
        // A name made by a macro does not stand before a list on its line.
        {"DEF(mm)\n", 1, "mm", 1},
        {"DEF(mm, (int z)) {\n}\n", 1, "mm", 1},
        // Neither a brace nor a letter after the lists: not a definition head.
        {"int f(a) _Bool a; {\n}\n", 1, "f", 1},
        {"int f(a)\n", 1, "f", 1},
        {"int f(a\n", 1, "f", 1},
        // The recorded line does not hold the name, or does not exist.
        {"int x;\nint f(a) int a; {}\n", 1, "f", 1},
        {"int f(a) int a; {}\n", 7, "f", 7},
    };
    for (const LineCase& c : cases) {
        std::unique_ptr<CleanSource> source = clean(c.source);
        EXPECT_EQ(definition_line(*source, c.recorded, c.name), c.expected) << c.source;
    }
}

TEST(ListingRepair, ImplicitLine) {
    const LineCase cases[] = {
        {"int main()\n{\n  if (x) {\n    foo(x, bar(1));\n  }\n}\n", 4, "bar", 3},
        {"int main()\n{\n  if (x)\n    foo(1);\n}\n", 4, "foo", 2},
        // Closed blocks before the call are passed over.
        {"int main() {\n  { a(); }\n  if (x) { b(); }\n  foo(1);\n}\n", 4, "foo", 1},
        // A call in a macro's arguments stands on the line; one inside the
        // macro's body does not.
        {"int main() {\n  {\n    int m = MAX(foo(1), 2);\n  }\n}\n", 3, "foo", 2},
        {"int main() {\n  {\n    int m = CALL(1);\n  }\n}\n", 3, "baz", 3},
        // Braces that open no block: an initializer, a compound literal, a
        // statement expression. The declaration goes in the block around them.
        {"int main() {\n  int v[] = {\n    foo(1) };\n}\n", 3, "foo", 1},
        {"int main() {\n  int v[2][1] = { {\n    foo(1) } };\n}\n", 3, "foo", 1},
        {"int main() {\n  p = (struct s) {\n    foo(1) };\n}\n", 3, "foo", 1},
        {"int main() {\n  return (struct s) {\n    foo(1) };\n}\n", 3, "foo", 1},
        {"int main() {\n  x = ({\n    foo(1); });\n}\n", 3, "foo", 1},
        // Blocks of all kinds.
        {"int main() {\n  else {\n    foo(1);\n  }\n}\n", 3, "foo", 2},
        {"int main() {\n  do {\n    foo(1);\n  } while (0);\n}\n", 3, "foo", 2},
        {"int main() {\n  case 1: {\n    foo(1);\n  }\n}\n", 3, "foo", 2},
        {"int main() {\n  { {\n    foo(1);\n  } }\n}\n", 3, "foo", 2},
        {"int main() {\n  for (;;) {\n    foo(1);\n  }\n}\n", 3, "foo", 2},
        // The block's brace is not the first of its line: the next block out.
        {"int main() {\n  if (a) { b(); } else {\n    foo(1);\n  }\n}\n", 3, "foo", 1},
        // A brace in a comment or a string is no brace.
        {"int main() {\n  /* { */ s = \"{\";\n  foo(1);\n}\n", 3, "foo", 1},
        // No call of the name on the line, or no block around it.
        {"int main() {\n  p = foo;\n}\n", 2, "foo", 2},
        {"int v = foo(1);\n", 1, "foo", 1},
    };
    for (const LineCase& c : cases) {
        std::unique_ptr<CleanSource> source = clean(c.source);
        EXPECT_EQ(implicit_line(*source, c.recorded, c.name), c.expected) << c.source;
    }
}

TEST(ListingRepair, RestoreVaList) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"extern int v (__va_list_tag *ap); /* (ap) __va_list_tag *ap; */\n",
         "extern int v (va_list ap); /* (ap) va_list ap; */\n"},
        {"extern int w (int, __va_list_tag *);", "extern int w (int, va_list);"},
        {"extern int x (__va_list_tag *, int);", "extern int x (va_list, int);"},
        {"extern int f3 (int (*) (__va_list_tag *), __va_list_tag *);",
         "extern int f3 (int (*) (va_list), va_list);"},
        {"extern int q (const __va_list_tag *q);", "extern int q (const va_list q);"},
        // Not a plain va_list parameter: left as it is.
        {"extern int p (__va_list_tag **pp);", "extern int p (__va_list_tag **pp);"},
        {"extern int p (x__va_list_tag *pp);", "extern int p (x__va_list_tag *pp);"},
        {"extern int p (__va_list_tag * const c);", "extern int p (__va_list_tag * const c);"},
        {"extern int n (int a);", "extern int n (int a);"},
    };
    for (const auto& c : cases) EXPECT_EQ(restore_va_list(c.text), c.expected);
}

TEST(ListingRepair, QualifiersWrittenOnceInARun) {
    const struct {
        const char* declarations;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"int a; char *b;", "int a; char *b;"},
        {"const const int a;", "const int a;"},
        {"volatile const const volatile int v;", "volatile const int v;"},
        {"const char *const const s;", "const char *const s;"},
        {"const const int a; const const int b;", "const int a; const int b;"},
        {"const int *const p;", "const int *const p;"},
        {"int (*fn)(); const const cint c;", "int (*fn)(); const cint c;"},
        {"extern int f (const const int a); /* (a) const const int a; */",
         "extern int f (const int a); /* (a) const int a; */"},
        {"const_t const const x;", "const_t const x;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(without_doubled_qualifiers(c.declarations), c.expected) << c.declarations;
}

// Lines that are not declaration lines, or whose file cannot be read, pass
// through byte for byte; va_list is restored all the same.
TEST(ListingRepair, UnreadableFilesAndOtherLinesPassThrough) {
    const char* lines[][2] = {
        {"/* compiled from: . */\n", nullptr},
        {"/* no-such-dir/a.c:2:OF */ extern int f (int a); /* (a) int a; */\n", nullptr},
        {"/* no-such-dir/a.c:7:IC */ extern int g (/* ??? */);\n", nullptr},
        {"/* c:/no-such-dir/b.c:3:NF */ extern int v (__va_list_tag *ap); /* (ap) "
         "__va_list_tag *ap; */\n",
         "/* c:/no-such-dir/b.c:3:NF */ extern int v (va_list ap); /* (ap) va_list ap; */\n"},
        {"not a declaration line\n", nullptr},
        {"/* a.c:x:NC */ extern int h (void);\n", nullptr},
        {"/* a.c:", nullptr},
        {"\n/* a.c:4:NC */ extern int k (void);", nullptr},
        {"/* no-such-dir/a.c:5:NF */ extern int q (const const int a); /* (a) const const int "
         "a; */\n",
         "/* no-such-dir/a.c:5:NF */ extern int q (const int a); /* (a) const int a; */\n"},
    };
    std::string listing, expected;
    for (const auto& line : lines) {
        listing += line[0];
        expected += line[1] ? line[1] : line[0];
    }
    SourceCache sources;
    EXPECT_EQ(repair_listing(listing, sources, nullptr), expected);
}

TEST(ListingRepair, CompileDirectoryMadeAbsolute) {
    const struct {
        const char* header;
        const char* expected;
    } cases[] = {
        {"/* compiled from: . */\n", "/* compiled from: /src/prog */\n"},
        {"/* compiled from: sub/dir */\n", "/* compiled from: /src/prog/sub/dir */\n"},
        {"/* compiled from: /elsewhere */\n", "/* compiled from: /elsewhere */\n"},
        {"/* compiled from: c:/elsewhere */\n", "/* compiled from: c:/elsewhere */\n"},
        {"/* compiled from: .\n", "/* compiled from: .\n"},
        {"no header\n", "no header\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(absolute_header(c.header, "/src/prog"), c.expected);
    EXPECT_EQ(absolute_header("/* compiled from: . */\n", "/my dir"), "/* compiled from: . */\n");

    SourceCache sources;
    EXPECT_EQ(repair_listing("/* compiled from: . */\n/* a.c:1:NC */ extern int f (int);\n",
                             sources, "/src/prog"),
              "/* compiled from: /src/prog */\n/* a.c:1:NC */ extern int f (int);\n");
    EXPECT_EQ(repair_listing("", sources, "/src/prog"), "");
}

}  // namespace
