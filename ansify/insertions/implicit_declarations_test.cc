/*
 * Exercises inserted_text and the three insertion entry points on small loaded sources, checking
 * both the edited text and the error output. Each test builds DeclRecords with make_record and
 * chains them into their file's decls list with file_in_order. It then makes an InsertionContext
 * with context_for and runs the insertion inside run_on, which yields the converted text and
 * errors. An implicit record links through definition to the record that supplies its prototype,
 * and that record's file decides whether "extern " is kept. No context here sets compile, so by
 * the header's rule every declaration counts as fitting unless another check refuses it.
 */
#include "ansify/insertions/implicit_declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansify/conversion_test_support.h"
#include "ansify/parameter_lists/declaration_conversion.h"

namespace {

// A context of insertions under -g (global) and -l (local).
InsertionContext context_for(bool global, bool local) {
    // Only the -g and -l switches and the record set are filled in. compile, file, the tags, the
    // answers and the body lines keep their defaults, so each test starts with no shared state
    // from an earlier one.
    InsertionContext context;
    context.settings.global = global;
    context.settings.local = local;
    context.declarations = &test_declarations();
    return context;
}

// An implicit record of name at line of /edit/t.c, linked to a record of
// linked_file with the prototype text.
DeclRecord* implicit_record(const std::string& name, int line, const char* linked_file,
                            const std::string& text) {
    DeclRecord* record = make_record("/edit/t.c", name, line, "extern int " + name + " ();");
    // Marks the record as an implicit declaration; records from make_record alone, such as u in
    // the global tests, are not, and those never get declarations inserted.
    record->is_implicit = true;
    record->definition = make_record(linked_file, name, 1, text);
    return record;
}

TEST(ImplicitDeclarations, InsertedTextDropsExternOnlyForTheSameFile) {
    // The source text is empty: inserted_text reads only the records.
    LoadedText loaded("");
    // The linked record is in /edit/t.c, the call's own file, so the leading "extern " is dropped.
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/t.c", "extern int g (int);")),
              "int g (int);");
    // Linked to /edit/u.c, another file, the prototype keeps its "extern ".
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/u.c", "extern int g (int);")),
              "extern int g (int);");
    // A prototype that does not start with "extern " comes out unchanged even for the same file.
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/t.c", "static int g (int);")),
              "static int g (int);");
}

// Files the records of /edit/t.c in line order and returns the file.
SourceFile* file_in_order(const std::vector<DeclRecord*>& records) {
    // The file is taken from the first record, so every record passed must belong to the same
    // file, and the list must not be empty.
    SourceFile* file = records.front()->file;
    // decls is rebuilt from scratch: records filed before this call are no longer reachable from
    // it.
    file->decls = nullptr;
    // Walking backwards and pushing each record at the head leaves decls in the order given: for
    // {g, h}, h is pushed first and g then goes in front, so the list reads g, h.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        (*r)->next_in_file = file->decls;
        file->decls = *r;
    }
    return file;
}

// One case of the global block test: the source, where main's (or name's) definition starts, and
// the text and errors expected after the insertion. An empty errors string means nothing may be
// reported.
struct GlobalCase {
    const char* title;
    std::string source;
    int line;  // of the first definition
    std::string expected;
    std::string errors;
    const char* name = "main";  // the first definition's function
    // How many parameter lists the declarator has, for instance 2 for "int (*f(a))()", one for
    // f(a) and one for the returned function.
    int lists = 1;              // and the parameter lists of its declarator
};

// The record of the first definition, of name at line of /edit/t.c.
DeclRecord* definition_record(const char* name, int line, int lists = 1) {
    // Each parameter list is given as an empty string, one per list, so the record only tells how
    // many lists the declarator has.
    DeclRecord* record =
        make_record("/edit/t.c", name, line, "extern int " + std::string(name) + " ();",
                    std::vector<std::string>(lists, ""));
    // Marked as a definition, so the insertion treats the record's line as the start of a
    // function's definition.
    record->is_definition = true;
    return record;
}

// One case of the body-opening test; the expected text shows where in the body g's declaration
// lands.
struct LocalCase {
    const char* title;
    std::string source;
    int line;  // of the implicit record; the definition's is 1
    std::string expected;
};

TEST(ImplicitDeclarations, LocalDeclarationOpensTheBody) {
    // The declaration takes the indentation of the first statement and goes on its own line. When
    // the statement shares the brace's line, it goes inline with the same spacing. A comment in
    // the indentation is kept, with the moved statement's indentation blanked to the same width.
    // When a directive follows the brace, the declaration goes on the brace's line after a space.
    const LocalCase cases[] = {
        {"brace on its own line", "f()\n{\n    x = g(1);\n}\n", 2,
         "f()\n{\n    extern int g (int);\n    x = g(1);\n}\n"},
        {"statement on the brace's line", "f() { x = g(1); }\n", 1,
         "f() { extern int g (int); x = g(1); }\n"},
        {"statement right behind the brace", "f() {x = g(1);}\n", 1,
         "f() {extern int g (int);x = g(1);}\n"},
        {"a comment in the indentation comes out blank", "f()\n{\n /* c */ x = g(1);\n}\n", 2,
         "f()\n{\n /* c */ extern int g (int);\n         x = g(1);\n}\n"},
        {"carriage returns", "f()\r\n{\r\n  x = g(1);\r\n}\r\n", 2,
         "f()\r\n{\r\n  extern int g (int);\r\n  x = g(1);\r\n}\r\n"},
        {"a conditional after the brace",
         "f()\n{\n#ifdef DEBUG\n  t();\n#endif\n  x = g(1);\n}\n", 2,
         "f()\n{ extern int g (int);\n#ifdef DEBUG\n  t();\n#endif\n  x = g(1);\n}\n"},
        {"never-compiled text after the brace, carriage returns",
         "f() {\r\n#if 0\r\n  old();\r\n#endif\r\n  x = g(1);\r\n}\r\n", 1,
         "f() { extern int g (int);\r\n#if 0\r\n  old();\r\n#endif\r\n  x = g(1);\r\n}\r\n"},
        // The outermost block encloses the others: the body's.
        {"a block inside the body", "f()\n{\n  if (x) {\n    x = g(1);\n  }\n}\n", 3,
         "f()\n{\n  extern int g (int);\n  if (x) {\n    x = g(1);\n  }\n}\n"},
        {"a call from a macro in an initializer", "f()\n{\n  int b[] = { CALLG(x), 2 };\n}\n", 3,
         "f()\n{\n  extern int g (int);\n  int b[] = { CALLG(x), 2 };\n}\n"},
        {"old-style parameter declarations", "f(a)\nint a;\n{\n  g(a);\n}\n", 3,
         "f(a)\nint a;\n{\n  extern int g (int);\n  g(a);\n}\n"},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // Linked to /edit/lib.c, so every expected declaration keeps its "extern ".
        DeclRecord* record = implicit_record("g", c.line, "/edit/lib.c", "extern int g (int);");
        // g is the file's only record; its line, c.line, is where the call lies.
        file_in_order({record});
        DeclRecord* f = definition_record("f", 1);
        // Only -l is on; no global block is inserted first.
        InsertionContext context = context_for(false, true);
        Converted result = run_on(loaded, [&] {
            insert_local_declarations(loaded.file, f, start_of_line(loaded, 1), context);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, "");
    }
}

TEST(ImplicitDeclarations, LocalDeclarationsOfOneBodyComeInRecordOrder) {
    // One body calling both g and h on its second line.
    LoadedText loaded("f() {\n  g(h());\n}\n");
    DeclRecord* g = implicit_record("g", 1, "/edit/t.c", "extern int g (int);");
    DeclRecord* h = implicit_record("h", 1, "/edit/lib.c", "extern int h (void);");
    // Filed g before h, so the body's declarations come out g first, then h.
    file_in_order({g, h});
    InsertionContext context = context_for(false, true);
    Converted result = run_on(loaded, [&] {
        insert_local_declarations(loaded.file, definition_record("f", 1),
                                  loaded.file.clean_begin, context);
    });
    // g is linked to the file itself and loses its "extern "; h, from lib.c, keeps it.
    EXPECT_EQ(result.text, "f() {\n  int g (int);\n  extern int h (void);\n  g(h());\n}\n");
}

// Every body that calls the function without a declaration in scope gets
// one: where the first call is, and every later body that calls it by name.
TEST(ImplicitDeclarations, EveryCallingBodyDeclaresTheFunction) {
    const std::string source =
        "f()\n{\n  if (x) {\n    g(1);\n  }\n  while (y) { g (2); }\n}\n"  // 1-7
        "h()\n{\n  {\n    x = g(3);\n  }\n}\n"                               // 8-13
        "k()\n{\n  s.g(1); p->g(2); gg(3); return 0;\n}\n"                   // 14-17
        "int g(a) int a; { return a; }\n"                                    // 18
        "m()\n{\n  g(4);\n}\n";                                             // 19-22
    LoadedText loaded(source);
    DeclRecord* g = implicit_record("g", 3, "/edit/t.c", "extern int g (int a);");
    g->definition->is_definition = true;
    g->definition->line = 18;
    file_in_order({g});
    InsertionContext context = context_for(false, true);
    Converted result = run_on(loaded, [&] {
        // Bodies are done in file order through one context, so whatever it records for one body
        // is seen by the next.
        for (auto [name, line] : {std::pair{"f", 1}, {"h", 8}, {"k", 14}, {"m", 19}})
            insert_local_declarations(loaded.file, definition_record(name, line),
                                      start_of_line(loaded, line), context);
    });
    EXPECT_EQ(result.text,
              "f()\n{\n  int g (int a);\n  if (x) {\n    g(1);\n  }\n  while (y) { g (2); }\n}\n"
              "h()\n{\n  int g (int a);\n  {\n    x = g(3);\n  }\n}\n"
              "k()\n{\n  s.g(1); p->g(2); gg(3); return 0;\n}\n"
              "int g(a) int a; { return a; }\n"
              "m()\n{\n  g(4);\n}\n");
    EXPECT_EQ(result.errors, "");
}

// A declaration on the brace's line, converted first, has moved the edit
// past the place of the local declaration.
TEST(ImplicitDeclarations, LocalDeclarationStopsAtTheEditMark) {
    const struct {
        const char* title;
        std::string source;
    } cases[] = {
        {"code after the brace", "f() { extern int h(); x = g(1); }\n"},
        {"a conditional after the brace", "f() { extern int h();\n#if X\n#endif\n x = g(1); }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        DeclRecord* g = implicit_record("g", 1, "/edit/lib.c", "extern int g (int);");
        file_in_order({g});
        // Marks the text up to "();" as already edited: the inline declaration of h counts as
        // converted, so the edit stands past the brace where g's declaration would go.
        loaded.edited_through(loaded.find("();"));
        InsertionContext context = context_for(false, true);
        Converted result = run_on(loaded, [&] {
            insert_local_declarations(loaded.file, definition_record("f", 1),
                                      loaded.file.clean_begin, context);
        });
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors,
                  "t.c:1: warning: source too confusing\n"
                  "prog: local declaration for function `g' not inserted\n");
    }
}

TEST(ImplicitDeclarations, LocalDeclarationNeedsOptionAndBody) {
    const struct {
        const char* title;
        // local turns on -l; quiet suppresses the warning line but, as the last case shows, not
        // the "prog:" report.
        bool local, quiet;
        std::string source, errors;
    } cases[] = {
        {"without -l", false, false, "f() { g(1); }\n", ""},
        {"the text ends behind the brace", true, false, "f() {",
         "t.c:1: warning: source too confusing\n"
         "prog: local declarations in function `f' not inserted\n"},
        {"no body, -q", true, true, "f() = 1;\n",
         "prog: local declarations in function `f' not inserted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // Quiet is a global setting, so it is switched off again at 293 before the case's
        // expectations run, leaving later cases and tests unaffected.
        set_quiet(c.quiet);
        file_in_order({implicit_record("g", 1, "/edit/lib.c", "extern int g (int);")});
        InsertionContext context = context_for(false, c.local);
        Converted result = run_on(loaded, [&] {
            insert_local_declarations(loaded.file, definition_record("f", 1),
                                      loaded.file.clean_begin, context);
        });
        set_quiet(false);
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// An implicit call in no body that got declarations is reported, once.
TEST(ImplicitDeclarations, CallsOutsideTheBodiesAreReported) {
    LoadedText loaded("f() {\n  g(1);\n}\nint x = sizeof g(2);\n");
    DeclRecord* inside = implicit_record("g", 2, "/edit/lib.c", "extern int g (int);");
    DeclRecord* outside = implicit_record("h", 4, "/edit/lib.c", "extern int h (int);");
    file_in_order({inside, outside});
    InsertionContext context = context_for(false, true);
    // The file and body lines are set by hand, as a local insertion into f's body would have left
    // them.
    context.file = inside->file;
    context.body_first_line = 1;
    context.body_last_line = 3;
    Converted result = run_on(loaded, [&] {
        report_uncovered_call(loaded.file, inside, context);
        report_uncovered_call(loaded.file, outside, context);
    });
    EXPECT_EQ(result.errors,
              "t.c:4: warning: call of `h' lies in no function body found\n"
              "prog: local declaration for function `h' not inserted\n");
}

TEST(ImplicitDeclarations, GlobalBlockGoesBeforeTheFirstDefinition) {
    // Every refused case ends with this report after a warning at the line that caused the
    // refusal.
    const std::string not_inserted = "prog: global declarations for file `t.c' not inserted\n";
    // Where a place is found, the block holds g's declaration without "extern", then h's with it,
    // with a blank line before and after. g's second call adds no second declaration, k has no
    // link, and u is not implicit. Where no place is found, such as inside a conditional that
    // opens mid-declaration or after a macro's parentheses, the text is left untouched.
    const GlobalCase cases[] = {
        {"after the includes and the last declaration, no doubled blank line",
         "#include <stdio.h>\nint n;\n\nint\nmain()\n{\n}\n", 6,
         "#include <stdio.h>\nint n;\n\nint g (int);\nextern int h (void);\n\nint\nmain()\n{\n}\n",
         ""},
        {"before the comment block above the definition",
         "int n;\n\n/*\n * main: the start.\n */\n/* more */\nint\nmain()\n{\n}\n", 9,
         "int n;\n\nint g (int);\nextern int h (void);\n\n/*\n * main: the start.\n */\n"
         "/* more */\nint\nmain()\n{\n}\n",
         ""},
        {"a comment block right below the last declaration",
         "int n;\n// main\nmain()\n{\n}\n", 3,
         "int n;\n\nint g (int);\nextern int h (void);\n\n// main\nmain()\n{\n}\n", ""},
        {"a comment begun on the declaration's line is not the block's",
         "int n; /* the count,\n   kept */\nmain()\n{\n}\n", 3,
         "int n; /* the count,\n   kept */\n\nint g (int);\nextern int h (void);\n\nmain()\n{\n}\n",
         ""},
        {"a directive between the comments and the definition",
         "int n;\n/* lead */\n#define X 1\nmain()\n{\n}\n", 4,
         "int n;\n/* lead */\n#define X 1\n\nint g (int);\nextern int h (void);\n\nmain()\n{\n}\n",
         ""},
        {"no semicolon: before the first token, after comments and directives",
         "/* lead; */\n#include \"x.h\"\nmain(a) int a; {\n}\n", 3,
         "/* lead; */\n#include \"x.h\"\n\nint g (int);\nextern int h (void);\n\nmain(a) int a; "
         "{\n}\n",
         ""},
        {"carriage returns", "int n;\r\nmain()\r\n{\r\n}\r\n", 3,
         "int n;\r\n\r\nint g (int);\r\nextern int h (void);\r\n\r\nmain()\r\n{\r\n}\r\n", ""},
        {"a structure in the return type", "int n;\nstruct s { int x; } f(a) int a; {\n}\n", 2,
         "int n;\nstruct s { int x; } f(a) int a; {\n}\n",
         "t.c:2: warning: source too confusing\n" + not_inserted, "f"},
        {"a function returning a pointer to a function", "int n;\nint (*f(a))()\nint a;\n{\n}\n",
         3, "int n;\n\nint g (int);\nextern int h (void);\n\nint (*f(a))()\nint a;\n{\n}\n", "",
         "f", 2},
        // The header's end is searched for backwards from the end of the
        // line, past the conditions of the body's statements.
        {"a loop's head on the header's line",
         "int f(n) int n; { int i; for (i = 0; i < n; i++) g(); return 0; }\n", 1,
         "int g (int);\nextern int h (void);\n\n"
         "int f(n) int n; { int i; for (i = 0; i < n; i++) g(); return 0; }\n",
         "", "f"},
        {"a macro's parentheses before the body", "int n;\nint f(n) int n; CHECK(n) {\n}\n", 2,
         "int n;\nint f(n) int n; CHECK(n) {\n}\n",
         "t.c:2: warning: source too confusing\n" + not_inserted, "f"},
        {"text that is never compiled before the first definition",
         "int n;\n#if 0\nold junk\n#endif\nmain() {\n}\n", 5,
         "int n;\n#if 0\nold junk\n#endif\nmain() {\n}\n",
         "t.c:3: warning: source too confusing\n" + not_inserted},
        // A first definition inside a conditional has the block before the
        // conditional, where every branch sees it.
        {"the first definition in a conditional", "int n;\n#ifdef X\nmain() {\n}\n#endif\n", 3,
         "int n;\n\nint g (int);\nextern int h (void);\n\n#ifdef X\nmain() {\n}\n#endif\n", ""},
        {"in the other branch of a conditional opened before",
         "#ifdef X\nint n;\n#else\nmain() {\n}\n#endif\n", 4,
         "int g (int);\nextern int h (void);\n\n#ifdef X\nint n;\n#else\nmain() {\n}\n#endif\n",
         ""},
        {"a conditional that opens in the middle of a declaration",
         "int n =\n#ifdef X\n1;\nmain() {\n}\n#else\n2;\n#endif\n", 4,
         "int n =\n#ifdef X\n1;\nmain() {\n}\n#else\n2;\n#endif\n",
         "t.c:2: warning: source too confusing\n" + not_inserted},
        {"conditionals closed before the first definition",
         "#ifdef X\nint n;\n#endif\n#if Y\n#include <y.h>\n#elif Z\n#else\n#endif\n"
         "main() {\n}\n",
         9,
         "#ifdef X\nint n;\n#endif\n#if Y\n#include <y.h>\n#elif Z\n#else\n#endif\n"
         "\nint g (int);\nextern int h (void);\n\nmain() {\n}\n",
         ""},
        {"a definition hidden by preprocessing comes first",
         "#if 0\nold() { return 1; }\n#endif\nmain() {\n}\n", 4,
         "#if 0\nold() { return 1; }\n#endif\nmain() {\n}\n",
         "t.c:2: warning: source too confusing\n" + not_inserted},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // g twice, linked to one definition in this file; h from elsewhere;
        // k without a link; an old-style declaration of u.
        DeclRecord* g = implicit_record("g", 1, "/edit/t.c", "extern int g (int);");
        DeclRecord* g_again = implicit_record("g", 2, "/edit/t.c", "");
        g_again->definition = g->definition;
        DeclRecord* h = implicit_record("h", 3, "/edit/lib.c", "extern int h (void);");
        // k's link is cleared at 402, so there is no prototype to insert for it.
        DeclRecord* k = implicit_record("k", 3, "/edit/lib.c", "");
        k->definition = nullptr;
        // u has a linked prototype but is not implicit, so it never appears in the block.
        DeclRecord* u = make_record("/edit/t.c", "u", 4, "extern int u ();");
        u->definition = make_record("/edit/lib.c", "u", 1, "extern int u (char);");
        file_in_order({g, g_again, h, k, u});
        DeclRecord* definition = definition_record(c.name, c.line, c.lists);
        Converted result = run_on(loaded, [&] {
            // Only -g is on; the context lives inside the run, fresh for each case.
            InsertionContext context = context_for(true, false);
            insert_global_declarations(loaded.file, definition, start_of_line(loaded, c.line),
                                       context);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
        // The global block leaves emitted unset on every linked record checked, g_again's shared
        // one included.
        for (const DeclRecord* r : {g, h, u}) EXPECT_FALSE(r->definition->emitted);
    }
}

// The inserted declarations come from another file: a name that is a macro
// here would be expanded.
TEST(ImplicitDeclarations, DeclarationsNamingAMacroHereAreNotInserted) {
    // size is a macro in this file and names g's parameter; h's parameter is named count.
    LoadedText loaded("#define size 64\nint n;\nmain() {\n  g(1); h(2);\n}\n");
    DeclRecord* g = implicit_record("g", 3, "/edit/lib.c", "extern int g (int size);");
    DeclRecord* h = implicit_record("h", 3, "/edit/lib.c", "extern int h (int count);");
    file_in_order({g, h});
    DeclRecord* main_definition = definition_record("main", 3);
    Converted result = run_on(loaded, [&] {
        const char* line_3 = start_of_line(loaded, 3);
        // Both -g and -l are on, and the global and local insertions share one context.
        InsertionContext context = context_for(true, true);
        insert_global_declarations(loaded.file, main_definition, line_3, context);
        insert_local_declarations(loaded.file, main_definition, line_3, context);
    });
    // Only h's declaration goes in, once at file scope and once at the top of main's body. g is
    // refused both times, with one warning and one report per insertion.
    EXPECT_EQ(result.text,
              "#define size 64\nint n;\n\nextern int h (int count);\n\n"
              "main() {\n  extern int h (int count);\n  g(1); h(2);\n}\n");
    EXPECT_EQ(result.errors,
              "t.c:3: warning: `size' is a macro in this file\n"
              "prog: global declaration for function `g' not inserted\n"
              "t.c:3: warning: `size' is a macro in this file\n"
              "prog: local declaration for function `g' not inserted\n");
}

TEST(ImplicitDeclarations, NoImplicitRecordNoBlock) {
    const std::string source = "int n;\nmain() {}\n";
    LoadedText loaded(source);
    // u is the file's only record and is not implicit, so there is nothing to put in the block.
    DeclRecord* u = make_record("/edit/t.c", "u", 1, "extern int u ();");
    u->definition = make_record("/edit/lib.c", "u", 1, "extern int u (char);");
    file_in_order({u});
    DeclRecord* main_definition = definition_record("main", 2);
    Converted result = run_on(loaded, [&] {
        InsertionContext context = context_for(true, false);
        insert_global_declarations(loaded.file, main_definition, start_of_line(loaded, 2), context);
    });
    // No block and no blank lines: the text comes back unchanged.
    EXPECT_EQ(result.text, source);
    EXPECT_EQ(result.errors, "");
}

// The text before the place of the block counts as dealt with even when
// the block is empty.
// With nothing to insert, -g leaves the file as a run without it would: the
// declaration before the first definition still converts.
TEST(ImplicitDeclarations, NothingToInsertLeavesTheFileToTheConversions) {
    const std::string source = "int n; extern int g(); int main(void) { }\n";
    LoadedText loaded(source);
    // g is declared in the file with empty parentheses, not implicitly, so the global block is
    // empty.
    DeclRecord* g = make_record("/edit/t.c", "g", 1, "extern int g ();");
    // The linked prototype has one parameter list, "int a", which the conversion at 471 copies
    // into the file's declaration.
    g->definition = make_record("/edit/lib.c", "g", 1, "extern int g (int a);", {"int a"});
    file_in_order({g});
    DeclRecord* main_definition = definition_record("main", 1);
    Converted result = run_on(loaded, [&] {
        InsertionContext context = context_for(true, false);
        insert_global_declarations(loaded.file, main_definition, loaded.file.clean_begin, context);
        // Runs after the global insertion on the same text; the empty block must leave the
        // declaration before main free to be converted.
        convert_declaration(loaded.file, g, loaded.file.clean_begin);
    });
    // Only g's declaration changed: "g()" became "g(int a)".
    EXPECT_EQ(result.text, "int n; extern int g(int a); int main(void) { }\n");
    EXPECT_EQ(result.errors, "");
}

TEST(ImplicitDeclarations, GlobalScanStopsAtTheEditMark) {
    LoadedText loaded("int n; main() {}\n");
    DeclRecord* g = implicit_record("g", 1, "/edit/lib.c", "extern int g (int);");
    file_in_order({g});
    DeclRecord* main_definition = definition_record("main", 1);
    // Marks the text as edited through "in() {", past the start of main's definition, so the
    // global insertion has no unedited place left to scan.
    loaded.edited_through(loaded.find("in() {"));
    Converted result = run_on(loaded, [&] {
        InsertionContext context = context_for(true, false);
        insert_global_declarations(loaded.file, main_definition, loaded.file.clean_begin, context);
    });
    // Refused: the text is unchanged and the file's global declarations are reported as not
    // inserted.
    EXPECT_EQ(result.text, "int n; main() {}\n");
    EXPECT_EQ(result.errors,
              "t.c:1: warning: source too confusing\n"
              "prog: global declarations for file `t.c' not inserted\n");
}

// An inserted declaration compiles where it goes: the tags it names are
// declared at file scope first unless the file has them there, and one that
// names a reserved identifier is reported instead. (Whether its types are
// in scope is the compiler's to say: see tests/insertion_test.cc.)
TEST(ImplicitDeclarations, GlobalDeclarationsNeedTheirTypes) {
    // utime names struct utimbuf, qsort names size_t, and fdopen names FILE; each is tried against
    // what the file has before main.
    const std::string utime = "extern int utime (const char *, const struct utimbuf *);";
    const std::string qsort =
        "extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));";
    const std::string fdopen = "extern FILE *fdopen (int, const char *);";
    const std::string rest = "main() {\n}\n";
    const struct {
        const char* title;
        std::string before, prototype, block, errors;
    } cases[] = {
        {"a tag the file lacks", "int n;\n", utime, "\nstruct utimbuf;\n" + utime + "\n\n", ""},
        {"a tag declared at file scope", "struct utimbuf { long a, m; };\n", utime,
         "\n" + utime + "\n\n", ""},
        {"a tag only in a parameter list", "int f(struct utimbuf *);\n", utime,
         "\nstruct utimbuf;\n" + utime + "\n\n", ""},
        {"a type the file declares", "typedef unsigned long size_t;\n", qsort,
         "\n" + qsort + "\n\n", ""},
        {"a type of an included header's declarations", "#include <stdio.h>\n", fdopen,
         "\n" + fdopen + "\n\n", ""},
        {"a reserved identifier", "int n;\n", "extern int getuid (__uid_t);", "",
         "t.c:2: warning: declaration of `getuid' names reserved identifier `__uid_t'\n"
         "prog: global declaration for function `getuid' not inserted\n"},
        {"parameter names", "int n;\n", "extern int g (unsigned n, char *name);",
         "\nextern int g (unsigned n, char *name);\n\n", ""},
    };
    // A record from stdio.h, filed as that header's only declaration.
    DeclRecord* fopen = make_record("/usr/include/stdio.h", "fopen", 10,
                                    "extern FILE *fopen (const char *, const char *);");
    fopen->file->decls = fopen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.before + rest);
        // The function's name stands before the prototype's first " (".
        std::string name = c.prototype.substr(0, c.prototype.find(" ("));
        name = name.substr(name.find_last_of(" *") + 1);
        DeclRecord* call = implicit_record(name, 2, "/edit/lib.c", c.prototype);
        file_in_order({call});
        InsertionContext context = context_for(true, false);
        Converted result = run_on(loaded, [&] {
            insert_global_declarations(loaded.file, definition_record("main", 2),
                                       start_of_line(loaded, 2), context);
        });
        // The block, when there is one, goes between the text before main and main's definition.
        EXPECT_EQ(result.text, c.before + c.block + rest);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// Under -l the tags go at file scope before the first definition, the
// declaration into the body; without that place the declaration stays out.
TEST(ImplicitDeclarations, LocalDeclarationsGetTheirTagsAtFileScope) {
    const std::string utime = "extern int utime (const char *, const struct utimbuf *);";
    const struct {
        const char* title;
        std::string source;
        int line;  // of the definition and the call
        std::string expected, errors;
    } cases[] = {
        {"tags first", "int n;\nmain()\n{\n  utime(0, 0);\n}\n", 3,
         "int n;\n\nstruct utimbuf;\n\nmain()\n{\n  " + utime + "\n  utime(0, 0);\n}\n", ""},
        {"tags before the conditional around the definition",
         "int n;\n#ifdef X\nmain()\n{\n  utime(0, 0);\n}\n#endif\n", 4,
         "int n;\n\nstruct utimbuf;\n\n#ifdef X\nmain()\n{\n  " + utime +
             "\n  utime(0, 0);\n}\n#endif\n",
         ""},
        {"no place at file scope",
         "int n =\n#ifdef X\n1;\nmain()\n{\n  utime(0, 0);\n}\n#else\n2;\n#endif\n", 5,
         "int n =\n#ifdef X\n1;\nmain()\n{\n  utime(0, 0);\n}\n#else\n2;\n#endif\n",
         "t.c:2: warning: source too confusing\n"
         "prog: global declarations for file `t.c' not inserted\n"
         "t.c:5: warning: declaration of `utime' needs `struct utimbuf' declared at file "
         "scope first\nprog: local declaration for function `utime' not inserted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        DeclRecord* call = implicit_record("utime", c.line, "/edit/lib.c", utime);
        file_in_order({call});
        DeclRecord* main_definition = definition_record("main", c.line);
        InsertionContext context = context_for(false, true);
        Converted result = run_on(loaded, [&] {
            const char* line_start = start_of_line(loaded, c.line);
            // Called first even under -l alone: it declares the tags the local declaration at 578
            // needs.
            insert_global_declarations(loaded.file, main_definition, line_start, context);
            insert_local_declarations(loaded.file, main_definition, line_start, context);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
    }
}


// A library function gets the standard header that declares it, after the
// file's leading #include lines, once per header.
TEST(ImplicitDeclarations, StandardHeadersFollowTheLeadingIncludes) {
    const struct {
        const char* title;
        bool global;
        std::string source;
        int line;  // of main's definition
        std::string expected;
    } cases[] = {
        {"after the last #include", false, "#include <stdio.h>\n#include \"x.h\"\nint n;\nmain() {\n}\n",
         4, "#include <stdio.h>\n#include \"x.h\"\n#include <stdlib.h>\n#include <string.h>\nint n;\n"
            "main() {\n}\n"},
        {"after the conditional around the last #include", false,
         "#include <stdio.h>\n#ifdef X\n#include <x.h>\n#endif\nint n;\nmain() {\n}\n", 6,
         "#include <stdio.h>\n#ifdef X\n#include <x.h>\n#endif\n#include <stdlib.h>\n"
         "#include <string.h>\nint n;\nmain() {\n}\n"},
        {"no #include: after the leading comment", false, "/* prog */\n\nint n;\nmain() {\n}\n", 4,
         "/* prog */\n\n#include <stdlib.h>\n#include <string.h>\n\nint n;\nmain() {\n}\n"},
        {"no #include, a comment above the definition, with -g", true, "/* main */\nmain() {\n}\n", 2,
         "#include <stdlib.h>\n#include <string.h>\n\nint f (int);\n\n/* main */\nmain() {\n}\n"},
        {"no #include, the definition first", false, "main() {\n}\n", 1,
         "#include <stdlib.h>\n#include <string.h>\n\nmain() {\n}\n"},
        {"with -g, the definition first", true, "main() {\n}\n", 1,
         "#include <stdlib.h>\n#include <string.h>\n\nint f (int);\n\nmain() {\n}\n"},
        {"with -g, after the #include", true, "#include <stdio.h>\nmain() {\n}\n", 2,
         "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n\nint f (int);\n\n"
         "main() {\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // Linked to a record of /lib/SYSCALLS.c whose header field names the standard header that
        // declares the function.
        DeclRecord* exit_call = implicit_record("exit", c.line, "/lib/SYSCALLS.c", "extern void exit (int);");
        exit_call->definition->header = "stdlib.h";
        DeclRecord* strlen_call =
            implicit_record("strlen", c.line, "/lib/SYSCALLS.c", "extern size_t strlen (const char *);");
        strlen_call->definition->header = "string.h";
        DeclRecord* qsort_call = implicit_record("qsort", c.line, "/lib/SYSCALLS.c",
                                                 "extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));");
        qsort_call->definition->header = "stdlib.h";
        // A function of the file itself has no header.
        DeclRecord* own = implicit_record("f", c.line, "/edit/t.c", "extern int f (int);");
        file_in_order({exit_call, strlen_call, qsort_call, own});
        InsertionContext context = context_for(c.global, false);
        // --headers is on in every case: each library function gets its header even when its
        // prototype could go in.
        context.settings.headers = true;
        Converted result = run_on(loaded, [&] {
            insert_global_declarations(loaded.file, definition_record("main", c.line),
                                       start_of_line(loaded, c.line), context);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, "");
    }
}


// A library prototype naming the library's internal types cannot go into a
// user's file; its standard header can.
TEST(ImplicitDeclarations, ALibraryFunctionWithInternalTypesGetsItsHeader) {
    LoadedText loaded("#include <stdio.h>\nint n;\nmain() {\n}\n");
    // getuid's prototype names the reserved __uid_t, but its linked record has a header, so the
    // header replaces it.
    DeclRecord* call = implicit_record("getuid", 3, "/lib/SYSCALLS.c", "extern __uid_t getuid (void);");
    call->definition->header = "unistd.h";
    file_in_order({call});
    InsertionContext context = context_for(true, false);
    Converted result = run_on(loaded, [&] {
        insert_global_declarations(loaded.file, definition_record("main", 3),
                                   start_of_line(loaded, 3), context);
    });
    // unistd.h comes after the leading #include, with no block and nothing reported, unlike the
    // reserved-identifier case of GlobalDeclarationsNeedTheirTypes, whose linked record has no
    // header.
    EXPECT_EQ(result.text, "#include <stdio.h>\n#include <unistd.h>\nint n;\nmain() {\n}\n");
    EXPECT_EQ(result.errors, "");
}

}  // namespace
