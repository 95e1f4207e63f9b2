/*
 * Runs scan_unseen_definitions on small texts and compares what it writes to standard error with
 * the expected warnings and notes. Each case gives a text, the lines of its definition records and
 * the exact messages. check files those records, loads the text under the name u.c and asserts
 * that the line cursor did not move. The cases cover each conditional directive, nesting, records
 * inside and outside a group, brace depth across branches, macro declarators, comments and
 * strings, the scan's limit near the end, and giving up on confusing text.
 */
#include "editing/unseen_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/edit_test_support.h"
#include "listing/name_table.h"
#include "listing/records.h"

namespace {

// A group that holds any of definition_lines counts as compiled and is not warned about; errors is
// the whole of standard error, in order.
struct UnseenCase {
    const char* what;
    std::string text;
    std::vector<int> definition_lines;
    std::string errors;
};

const char excluded_f[] =
    "u.c:2: warning: `f' excluded by preprocessing\nprog: function definition not converted\n";

void check(const UnseenCase& c, int index) {
    // A file of its own for each case, with definition records at the lines.
    static Declarations declarations;
    // The declarations are static and shared by every call, so a path made from the index keeps
    // each case's records apart. The quiet test passes 100 so that it stays clear of the table's
    // indexes 0 to 15.
    std::string path = "/edit/unseen" + std::to_string(index) + ".c";
    SourceFile* file = find_source_file(declarations, path.c_str(), true);
    for (int line : c.definition_lines) {
        DeclRecord* record = new DeclRecord{};
        record->file = file;
        // The scan reads only a record's line, so every record can name the same function.
        record->func = lookup_or_add(declarations.functions, "unseen_case");
        record->line = line;
        record->is_definition = true;
        file_decl(record);
    }
    // Messages name the file u.c; the records belong to file.
    LoadedText loaded(c.text, "/edit/u.c", file);
    // The value only has to survive the scan unchanged.
    loaded.file.cursor_line = 7;
    testing::internal::CaptureStderr();
    scan_unseen_definitions(loaded.file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.what;
    EXPECT_EQ(loaded.file.cursor_line, 7) << c.what << ": the line cursor moved";
}

TEST(UnseenDefinitions, Cases) {
    const UnseenCase cases[] = {
        {"old-style head in #if 0", "#if 0\nint f(a)\nint a;\n{\n}\n#endif\n", {}, excluded_f},
        {"prototype head in #if 0", "#if 0\nint f(int a) {\n}\n#endif\n", {}, excluded_f},
        {"head in an #else, #elif, #ifdef or #ifndef group",
         "#ifdef A\nint f(a) int a; {}\n#else\nint g(a) int a; {}\n#endif\n"
         "#ifndef B\nint h(a) int a; {}\n#elif C\nint k(a) int a; {}\n#endif\n",
         {2, 7},
         "u.c:4: warning: `g' excluded by preprocessing\n"
         "prog: function definition not converted\n"
         "u.c:9: warning: `k' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"a group nested in a compiled one", "#if 1\nint g;\n#if 0\nint f(a) {}\n#endif\n#endif\n",
         {2}, "u.c:4: warning: `f' excluded by preprocessing\n"
              "prog: function definition not converted\n"},
        {"a record anywhere in the group shows it compiled",
         "#ifdef X\nint MAIN(argc, argv)\nint argc;\n{\n}\n#endif\n", {2}, ""},
        {"a record outside the group does not", "int g(void) {}\n#if 0\nint f(a)\nint a;\n{}\n#endif\n",
         {1}, "u.c:3: warning: `f' excluded by preprocessing\n"
              "prog: function definition not converted\n"},
        {"no conditional: the compiler saw it", "int f(a)\nint a;\n{\n}\n", {}, ""},
        {"inside a body: statement macros and loops",
         "int h(void) {\n#ifdef DEBUG\n NEEDBITS(n)\n x = 1;\n FOR_EACH(x) {\n }\n"
         " if (a) b();\n#endif\n}\n",
         {1}, ""},
        {"braces count from the #if in each branch, once after the #endif",
         "#ifdef A\nint f(int a) {\n#else\nint f(a) int a; {\n#endif\n#ifdef D\n NEEDBITS(n)\n"
         " x;\n#endif\n}\n#if 0\nint g(a) {}\n#endif\n",
         {2},
         "u.c:4: warning: `f' excluded by preprocessing\n"
         "prog: function definition not converted\n"
         "u.c:12: warning: `g' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"declarators made through macros",
         "#ifdef P\nint (*read_buf) OF((char *buf, unsigned size));\n"
         "extern int (*f)() PARAMS((int)) ATTR;\n#endif\n",
         {}, ""},
        {"parentheses in comments and strings",
         "#if 0\n/* f(a) { */ s = \"g(b) {\";\n#endif\n", {}, ""},
        {"an apostrophe in the text of a group",
         "#if 0\nthis isn't code\nint f(a)\nint a;\n{}\n#endif\n", {},
         "u.c:3: warning: `f' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"')' among the last three characters", "#if 0\nf(a)b;", {}, ""},
        {"')' just before them", "#if 0\nf(a)b;;", {}, excluded_f},
        {"unmatched ')' gives up on its line only",
         "#if X\na) {\n}\n#endif\n#if 0\nint f(a) {}\n#endif\n", {},
         "u.c:2: warning: source too confusing\n"
         "u.c:6: warning: `f' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"blanks up to the end give up", "#if 0\nint f(a) \n\n\n", {},
         "u.c:3: warning: source too confusing\n"},
    };
    int index = 0;
    for (const UnseenCase& c : cases) check(c, index++);
}

TEST(UnseenDefinitions, QuietSilencesOnlyConfusion) {
    set_quiet(true);
    check({"quiet", "#if X\nx) {}\n#endif\n#if 0\nint f(a) {}\n#endif\n", {},
           "u.c:5: warning: `f' excluded by preprocessing\n"
           "prog: function definition not converted\n"},
          100);
    // Restores the setting for the tests that run after this one.
    set_quiet(false);
}

}  // namespace
