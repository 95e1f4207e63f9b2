#include "editing/unseen_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/edit_test_support.h"
#include "listing/name_table.h"
#include "listing/records.h"

namespace {

struct UnseenCase {
    const char* what;
    std::string text;
    std::vector<int> definition_lines;
    std::string errors;
};

const char excluded_f[] =
    "u.c: 2: warning: `f' excluded by preprocessing\nprog: function definition not converted\n";

void check(const UnseenCase& c, int index) {
    // A file of its own for each case, with definition records at the lines.
    static Declarations declarations;
    std::string path = "/edit/unseen" + std::to_string(index) + ".c";
    SourceFile* file = find_source_file(declarations, path.c_str(), true);
    for (int line : c.definition_lines) {
        DeclRecord* record = new DeclRecord{};
        record->file = file;
        record->func = lookup_or_add(declarations.functions, "unseen_case");
        record->line = line;
        record->is_definition = true;
        file_decl(record);
    }
    // Messages name the file u.c; the records belong to file.
    LoadedText loaded(c.text, "/edit/u.c", file);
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
        {"head spread over lines is compared at its body", "x;\nint f(a,\nb) {\n}\n", {3}, ""},
        {"wrong line is not the definition", "#if 0\nint f(a)\nint a;\n{}\n#endif\n", {2},
         excluded_f},
        {"seen definition at its brace line", "int g(void)\n{\n}\n", {2}, ""},
        {"keywords before a brace or a statement",
         "int h(void) {\n if (a) b();\n while (c) { d(); }\n switch (e) {}\n"
         " for (;;) break;\n return (e) + 1;\n}\n",
         {1},
         ""},
        {"a loop macro looks like a definition", "int h(void) {\n FOR_EACH(x) {\n }\n}\n",
         {1},
         "u.c: 2: warning: `FOR_EACH' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"parentheses in comments and strings", "/* f(a) { */ s = \"g(b) {\";\n", {}, ""},
        {"function returning a function pointer", "int (*fp(int a))(double)\n{\n}\n", {2}, ""},
        {"')' among the last three characters", "\nf(a)b;", {}, ""},
        {"')' just before them", "\nf(a)b;;", {},
         "u.c: 2: warning: `f' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"unmatched ')' gives up on its line only", "x;\na) {\n}\n#if 0\nint f(a) {}\n#endif\n",
         {},
         "u.c: 2: warning: source too confusing\n"
         "u.c: 5: warning: `f' excluded by preprocessing\n"
         "prog: function definition not converted\n"},
        {"blanks up to the end give up", "#if 0\nint f(a) \n\n\n", {},
         "u.c: 3: warning: source too confusing\n"},
    };
    int index = 0;
    for (const UnseenCase& c : cases) check(c, index++);
}

TEST(UnseenDefinitions, QuietSilencesOnlyConfusion) {
    set_quiet(true);
    check({"quiet", "x) {}\n#if 0\nint f(a) {}\n#endif\n", {},
           "u.c: 3: warning: `f' excluded by preprocessing\n"
           "prog: function definition not converted\n"},
          100);
    set_quiet(false);
}

}  // namespace
