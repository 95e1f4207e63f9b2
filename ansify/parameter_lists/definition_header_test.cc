#include "ansify/parameter_lists/definition_header.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/edit_test_support.h"

namespace {

TEST(DefinitionHeader, CloseIsFollowedByABraceOrALetter) {
    LoadedText loaded("int (*f(a))(x) int a; int x[(N)];\n{\n");
    const char* close = nullptr;
    EXPECT_TRUE(recovery_point(
        loaded.file, [&] { close = find_header_close(loaded.file, loaded.file.clean_begin); }));
    EXPECT_EQ(close, loaded.find(") int a"));
    // An underscore begins a declaration too (a macro's, or a reserved
    // type's); a digit does not.
    LoadedText underscore("f(a) __GDEF int a;\n{\n");
    EXPECT_TRUE(recovery_point(underscore.file, [&] {
        close = find_header_close(underscore.file, underscore.file.clean_begin);
    }));
    EXPECT_EQ(close, underscore.find(") __GDEF"));
    LoadedText digit("f(a) 1;\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recovery_point(digit.file, [&] {
        find_header_close(digit.file, digit.file.clean_begin);
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "t.c:1: warning: source too confusing\n");
}

// The line a walk back over a header names when the header does not have
// the shape asked for: where the lists stop joining, where the walk met the
// start of the text, or where a name should stand.
TEST(DefinitionHeader, ListsGiveUpWhereTheHeaderBreaks) {
    const struct {
        const char* title;
        std::string source;  // the header ends at its last ')'
        int count;
        int line;
    } cases[] = {
        {"a line break inside the doubled parenthesis", "int (*f(a)\n)\n()", 2, 2},
        {"a name where the doubled parenthesis should be", "int x;\nint\n(*f(a))(b)", 3, 3},
        {"blanks back to the start of the text", "\n\n(a)", 2, 2},
        {"an unbalanced list", "\n\na)", 1, 2},
        {"no name before the lists", "int *\n(a)", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LoadedText loaded(c.source);
        const char* close = loaded.file.clean_begin + c.source.rfind(')');
        testing::internal::CaptureStderr();
        EXPECT_FALSE(
            recovery_point(loaded.file, [&] { locate_header_lists(loaded.file, close, c.count); }));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "t.c:" + std::to_string(c.line) + ": warning: source too confusing\n");
    }
}

TEST(DefinitionHeader, ListsAndNameOfAFunctionReturningAFunctionPointer) {
    LoadedText loaded("int x; int (*f(a))(b) {");
    // Everything before the name was edited already: the name starts right
    // behind the edited text.
    loaded.edited_through(loaded.find("f(a)") - 1);
    HeaderLists header;
    EXPECT_TRUE(recovery_point(loaded.file, [&] {
        header = locate_header_lists(loaded.file, loaded.find(") {"), 2);
    }));
    ASSERT_EQ(header.lists.size(), 2u);
    EXPECT_EQ(header.lists[0].open, loaded.find("(a)"));
    EXPECT_EQ(header.lists[1].close, loaded.find(") {"));
    EXPECT_EQ(header.name, "f");
}

}  // namespace
