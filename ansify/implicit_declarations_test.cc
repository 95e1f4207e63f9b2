/*
 * The tests run the insertion of declarations for implicitly declared functions on small loaded
 * texts. Each test builds its records by hand, links them into the file with file_in_order when
 * the global pass must walk them, runs the insertion inside run_on, and then compares the edited
 * text and the captured diagnostics with the expected ones. The local cases check where a
 * declaration opens a block and when it is refused. The global cases check where the block goes
 * before the first definition and when it is refused. set_quiet is global, so each case that sets
 * it resets it before the next case runs.
 */
#include "ansify/implicit_declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansify/conversion_test_support.h"
#include "ansify/declaration_conversion.h"

namespace {

// The settings under -l.
const AnsifySettings local_on = [] {
    // A default AnsifySettings with only the local flag turned on, built by a lambda that is
    // invoked at once so that the result can be const.
    AnsifySettings settings;
    settings.local = true;
    return settings;
}();

// An implicit record of name at line of /edit/t.c, linked to a record of
// linked_file with the prototype text.
DeclRecord* implicit_record(const std::string& name, int line, const char* linked_file,
                            const std::string& text) {
    // The implicit record holds an old-style empty parameter list. The linked record's text is the
    // prototype that the insertion copies.
    DeclRecord* record = make_record("/edit/t.c", name, line, "extern int " + name + " ();");
    record->is_implicit = true;
    record->definition = make_record(linked_file, name, 1, text);
    return record;
}

TEST(ImplicitDeclarations, InsertedTextDropsExternOnlyForTheSameFile) {
    LoadedText loaded("");
    // The prototype's file is the record's own file, so "extern " is dropped.
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/t.c", "extern int g (int);")),
              "int g (int);");
    // The prototype comes from another file, so its text is kept whole.
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/u.c", "extern int g (int);")),
              "extern int g (int);");
    // Only a leading "extern " is dropped. A static prototype in the same file comes out
    // unchanged.
    EXPECT_EQ(inserted_text(implicit_record("g", 1, "/edit/t.c", "static int g (int);")),
              "static int g (int);");
}

struct LocalCase {
    const char* title;
    std::string source;
    int line;
    std::string expected;
};

TEST(ImplicitDeclarations, LocalDeclarationOpensTheBlock) {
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
        {"a block inside the body", "f()\n{\n  if (x) {\n    x = g(1);\n  }\n}\n", 3,
         "f()\n{\n  if (x) {\n    extern int g (int);\n    x = g(1);\n  }\n}\n"},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // The linked file differs from /edit/t.c, so each expected declaration keeps "extern".
        DeclRecord* record = implicit_record("g", c.line, "/edit/lib.c", "extern int g (int);");
        Converted result = run_on(loaded, [&] {
            insert_local_declaration(loaded.file, record, start_of_line(loaded, c.line), local_on);
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, "");
    }
}

TEST(ImplicitDeclarations, LocalDeclarationsOfOneBraceComeInRecordOrder) {
    LoadedText loaded("f() {\n  g(h());\n}\n");
    // g is linked within /edit/t.c and h to lib.c, so the expected text shows g without "extern"
    // and h with it. Both go below the same brace, in the order of the calls.
    DeclRecord* g = implicit_record("g", 1, "/edit/t.c", "extern int g (int);");
    DeclRecord* h = implicit_record("h", 1, "/edit/lib.c", "extern int h (void);");
    Converted result = run_on(loaded, [&] {
        insert_local_declaration(loaded.file, g, loaded.file.clean_begin, local_on);
        insert_local_declaration(loaded.file, h, loaded.file.clean_begin, local_on);
    });
    EXPECT_EQ(result.text, "f() {\n  int g (int);\n  extern int h (void);\n  g(h());\n}\n");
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
        // Everything up to "();" counts as already edited. The place after the brace lies before
        // that mark, so the insertion is refused and the text is left unchanged.
        loaded.edited_through(loaded.find("();"));
        Converted result = run_on(loaded, [&] {
            insert_local_declaration(loaded.file, g, loaded.file.clean_begin, local_on);
        });
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors,
                  "t.c: 1: warning: source too confusing\n"
                  "prog: local declaration for function `g' not inserted\n");
    }
}

TEST(ImplicitDeclarations, LocalDeclarationNeedsOptionAndBrace) {
    const struct {
        const char* title;
        bool local, quiet;
        std::string source, errors;
    } cases[] = {
        {"without -l", false, false, "{ g(1); }\n", ""},
        {"macro call", true, false, "CALL_G(1);\n",
         "\n/edit/t.c: 1: warning: can't add declaration of `g' into macro call\n"},
        {"macro call, -q", true, true, "CALL_G(1);\n", ""},
        {"the text ends behind the brace", true, false, "f() {",
         "t.c: 1: warning: source too confusing\n"
         "prog: local declaration for function `g' not inserted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        AnsifySettings settings;
        settings.local = c.local;
        set_quiet(c.quiet);
        DeclRecord* record = implicit_record("g", 1, "/edit/lib.c", "extern int g (int);");
        Converted result = run_on(loaded, [&] {
            insert_local_declaration(loaded.file, record, loaded.file.clean_begin, settings);
        });
        set_quiet(false);
        EXPECT_EQ(result.text, c.source);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The first brace of the line opens no block when the call came from a
// macro used in an initializer or the like: a declaration there would break
// the code.
TEST(ImplicitDeclarations, LocalDeclarationNeedsABlock) {
    const std::string not_inserted = "prog: local declaration for function `g' not inserted\n";
    const std::string head = "int f(x)\nint x;\n{\n";
    const struct {
        const char* title;
        std::string line;  // the record's line, the body's second
        bool quiet;
        std::string errors;
    } cases[] = {
        {"an initializer", "    int b[] = { CALLG(x), 2 };\n", false,
         "t.c: 4: warning: source too confusing\n" + not_inserted},
        {"an initializer, -q", "    int b[] = { CALLG(x), 2 };\n", true, not_inserted},
        {"nested initializers", "    int b[][1] = { { CALLG(x) } };\n", false,
         "t.c: 4: warning: source too confusing\n" + not_inserted},
        {"a compound literal", "    p = (struct s){ CALLG(x) };\n", false,
         "t.c: 4: warning: source too confusing\n" + not_inserted},
        {"a statement expression", "    x = ({ CALLG(x); });\n", false,
         "t.c: 4: warning: source too confusing\n" + not_inserted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = head + c.line + "}\n";
        LoadedText loaded(source);
        set_quiet(c.quiet);
        DeclRecord* record = implicit_record("g", 4, "/edit/lib.c", "extern int g (int);");
        Converted result = run_on(loaded, [&] {
            insert_local_declaration(loaded.file, record, start_of_line(loaded, 4), local_on);
        });
        set_quiet(false);
        EXPECT_EQ(result.text, source);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// Files the records of /edit/t.c in line order and returns the file.
SourceFile* file_in_order(const std::vector<DeclRecord*>& records) {
    // All the records are taken to belong to the first record's file.
    SourceFile* file = records.front()->file;
    // Any earlier list is dropped, and the records are pushed onto the front from last to first,
    // so the list ends up in the order given.
    file->decls = nullptr;
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        (*r)->next_in_file = file->decls;
        file->decls = *r;
    }
    return file;
}

struct GlobalCase {
    const char* title;
    std::string source;
    int line;  // of the first definition
    std::string expected;
    std::string errors;
    // Defaults for the cases whose first definition is main with one parameter list.
    const char* name = "main";  // the first definition's function
    int lists = 1;              // and the parameter lists of its declarator
};

// The record of the first definition, of name at line of /edit/t.c.
DeclRecord* definition_record(const char* name, int line, int lists = 1) {
    // One empty string per parameter list. The function-pointer case asks for 2, since "int
    // (*f(a))()" has two lists.
    DeclRecord* record =
        make_record("/edit/t.c", name, line, "extern int " + std::string(name) + " ();",
                    std::vector<std::string>(lists, ""));
    record->is_definition = true;
    return record;
}

TEST(ImplicitDeclarations, GlobalBlockGoesBeforeTheFirstDefinition) {
    const std::string not_inserted = "prog: global declarations for file `t.c' not inserted\n";
    // In each successful case, one blank line goes before and after the block. The block takes the
    // place of the line break that follows the last declaration or directive above the definition.
    // Structures, loops, macro parentheses, hidden text and conditionals that are still open are
    // refused and the text is left unchanged.
    const GlobalCase cases[] = {
        {"after the includes and the last declaration",
         "#include <stdio.h>\nint n;\n\nint\nmain()\n{\n}\n", 6,
         "#include <stdio.h>\nint n;\n\n\nint g (int);\nextern int h (void);\n\nint\nmain()\n{\n}\n",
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
         "t.c: 2: warning: source too confusing\n" + not_inserted, "f"},
        {"a function returning a pointer to a function", "int n;\nint (*f(a))()\nint a;\n{\n}\n",
         3, "int n;\n\nint g (int);\nextern int h (void);\n\nint (*f(a))()\nint a;\n{\n}\n", "",
         "f", 2},
        // The header's end is searched for backwards from the end of the line.
        {"a loop's head on the header's line",
         "int f(n) int n; { int i; for (i = 0; i < n; i++) g(); return 0; }\n", 1,
         "int f(n) int n; { int i; for (i = 0; i < n; i++) g(); return 0; }\n",
         "t.c: 1: warning: source too confusing\n" + not_inserted, "f"},
        {"a macro's parentheses before the body", "int n;\nint f(n) int n; CHECK(n) {\n}\n", 2,
         "int n;\nint f(n) int n; CHECK(n) {\n}\n",
         "t.c: 2: warning: source too confusing\n" + not_inserted, "f"},
        {"text that is never compiled before the first definition",
         "int n;\n#if 0\nold junk\n#endif\nmain() {\n}\n", 5,
         "int n;\n#if 0\nold junk\n#endif\nmain() {\n}\n",
         "t.c: 3: warning: source too confusing\n" + not_inserted},
        {"the first definition in a conditional", "int n;\n#ifdef X\nmain() {\n}\n#endif\n", 3,
         "int n;\n#ifdef X\nmain() {\n}\n#endif\n",
         "t.c: 3: warning: source too confusing\n" + not_inserted},
        {"in the other branch of a conditional opened before",
         "#ifdef X\nint n;\n#else\nmain() {\n}\n#endif\n", 4,
         "#ifdef X\nint n;\n#else\nmain() {\n}\n#endif\n",
         "t.c: 4: warning: source too confusing\n" + not_inserted},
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
         "t.c: 2: warning: source too confusing\n" + not_inserted},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        // g twice, linked to one definition in this file; h from elsewhere;
        // k without a link; an old-style declaration of u.
        DeclRecord* g = implicit_record("g", 1, "/edit/t.c", "extern int g (int);");
        // g_again shares g's linked record, so the expected block declares g only once.
        DeclRecord* g_again = implicit_record("g", 2, "/edit/t.c", "");
        g_again->definition = g->definition;
        DeclRecord* h = implicit_record("h", 3, "/edit/lib.c", "extern int h (void);");
        // k has no linked prototype, and u is not implicit, so neither appears in the expected
        // block.
        DeclRecord* k = implicit_record("k", 3, "/edit/lib.c", "");
        k->definition = nullptr;
        DeclRecord* u = make_record("/edit/t.c", "u", 4, "extern int u ();");
        u->definition = make_record("/edit/lib.c", "u", 1, "extern int u (char);");
        file_in_order({g, g_again, h, k, u});
        DeclRecord* definition = definition_record(c.name, c.line, c.lists);
        Converted result = run_on(loaded, [&] {
            insert_global_declarations(loaded.file, definition, start_of_line(loaded, c.line));
        });
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.errors, c.errors);
        // Inserting the block leaves each linked record's emitted flag unset.
        for (const DeclRecord* r : {g, h, u}) EXPECT_FALSE(r->definition->emitted);
    }
}

// The inserted declarations come from another file: a name that is a macro
// here would be expanded.
TEST(ImplicitDeclarations, DeclarationsNamingAMacroHereAreNotInserted) {
    // size is a macro in this file and g's prototype names it, so g is refused both at file scope
    // and in the body, each time with its own warning. h is inserted in both places.
    LoadedText loaded("#define size 64\nint n;\nmain() {\n  g(1); h(2);\n}\n");
    DeclRecord* g = implicit_record("g", 3, "/edit/lib.c", "extern int g (int size);");
    DeclRecord* h = implicit_record("h", 3, "/edit/lib.c", "extern int h (int count);");
    file_in_order({g, h});
    DeclRecord* main_definition = definition_record("main", 3);
    Converted result = run_on(loaded, [&] {
        const char* line_3 = start_of_line(loaded, 3);
        insert_global_declarations(loaded.file, main_definition, line_3);
        // The global block already declares h at file scope, yet the local pass still declares h
        // in the body.
        insert_local_declaration(loaded.file, g, line_3, local_on);
        insert_local_declaration(loaded.file, h, line_3, local_on);
    });
    EXPECT_EQ(result.text,
              "#define size 64\nint n;\n\nextern int h (int count);\n\n"
              "main() {\n  extern int h (int count);\n  g(1); h(2);\n}\n");
    EXPECT_EQ(result.errors,
              "t.c: 3: warning: `size' is a macro in this file\n"
              "prog: global declaration for function `g' not inserted\n"
              "t.c: 3: warning: `size' is a macro in this file\n"
              "prog: local declaration for function `g' not inserted\n");
}

TEST(ImplicitDeclarations, NoImplicitRecordNoBlock) {
    const std::string source = "int n;\nmain() {}\n";
    LoadedText loaded(source);
    // u is linked but not implicit, so there is nothing to insert and the text is left without
    // even a blank line.
    DeclRecord* u = make_record("/edit/t.c", "u", 1, "extern int u ();");
    u->definition = make_record("/edit/lib.c", "u", 1, "extern int u (char);");
    file_in_order({u});
    DeclRecord* main_definition = definition_record("main", 2);
    Converted result = run_on(loaded, [&] {
        insert_global_declarations(loaded.file, main_definition, start_of_line(loaded, 2));
    });
    EXPECT_EQ(result.text, source);
    EXPECT_EQ(result.errors, "");
}

// The text before the place of the block counts as dealt with even when
// the block is empty.
TEST(ImplicitDeclarations, EmptyGlobalBlockBoundsLaterConversions) {
    const std::string source = "int n; extern int g(); int main(void) { }\n";
    LoadedText loaded(source);
    DeclRecord* g = make_record("/edit/t.c", "g", 1, "extern int g ();");
    g->definition = make_record("/edit/lib.c", "g", 1, "extern int g (int a);", {"int a"});
    file_in_order({g});
    DeclRecord* main_definition = definition_record("main", 1);
    Converted result = run_on(loaded, [&] {
        // The block is empty but still marks the text before main as dealt with. The conversion of
        // g's declaration at the start of the line then falls behind that mark and is refused.
        insert_global_declarations(loaded.file, main_definition, loaded.file.clean_begin);
        convert_declaration(loaded.file, g, loaded.file.clean_begin);
    });
    EXPECT_EQ(result.text, source);
    EXPECT_EQ(result.errors,
              "t.c: 1: warning: source too confusing\n"
              "prog: declaration of function `g' not converted\n");
}

TEST(ImplicitDeclarations, GlobalScanStopsAtTheEditMark) {
    LoadedText loaded("int n; main() {}\n");
    DeclRecord* g = implicit_record("g", 1, "/edit/lib.c", "extern int g (int);");
    file_in_order({g});
    DeclRecord* main_definition = definition_record("main", 1);
    // The mark lies inside "main() {", past the place the block would take, so the scan is
    // refused.
    loaded.edited_through(loaded.find("in() {"));
    Converted result = run_on(loaded, [&] {
        insert_global_declarations(loaded.file, main_definition, loaded.file.clean_begin);
    });
    EXPECT_EQ(result.text, "int n; main() {}\n");
    EXPECT_EQ(result.errors,
              "t.c: 1: warning: source too confusing\n"
              "prog: global declarations for file `t.c' not inserted\n");
}

}  // namespace
