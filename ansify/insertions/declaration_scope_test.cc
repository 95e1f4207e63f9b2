#include "ansify/insertions/declaration_scope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "listing/compile.h"
#include "support/diagnostics.h"

namespace fs = std::filesystem;

namespace {

// The system compiler answers, in one compile of a copy beside the file,
// for each declaration at its place: the type names it does not know there.
TEST(DeclarationScope, TheCompilerSaysWhichTypesAreInScopeAtEachPlace) {
    std::string pattern = (fs::temp_directory_path() / "scope.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::string dir = fs::canonical(pattern).string();
    open_diagnostics("prog");
    // size_t is in scope after <stddef.h> only; the file's own #line
    // directive does not mislead the reading of the diagnostics.
    const std::string text =
        "int n;\n#include <stddef.h>\n#line 1 \"elsewhere.c\"\ntypedef int own_t;\n"
        "int main(void)\n{\n    return 0;\n}\n";
    size_t before_include = text.find("#include");
    size_t after_typedef = text.find("int main");
    size_t in_body = text.find("{") + 1;
    const std::vector<ScopeQuestion> questions = {
        {before_include, "extern size_t strlen (const char *);"},
        {after_typedef, "extern size_t strlen (const char *);"},
        {before_include, "extern own_t twice (own_t, FILE *);"},
        {in_body, "extern own_t twice (own_t);"},
        {after_typedef, "extern double n (void);"},
    };
    std::optional<std::vector<ScopeAnswer>> answers = ask_compiler_about_scope(
        build_compile_command("cc", ""), (dir + "/a.c").c_str(), text, questions);
    ASSERT_TRUE(answers);
    ASSERT_EQ(answers->size(), questions.size());
    EXPECT_FALSE((*answers)[0].fits);
    EXPECT_EQ((*answers)[0].missing, std::vector<std::string>{"size_t"});
    EXPECT_TRUE((*answers)[1].fits);
    EXPECT_FALSE((*answers)[2].fits);
    // The compiler names the first type of a list it does not know.
    EXPECT_EQ((*answers)[2].missing, std::vector<std::string>{"own_t"});
    EXPECT_TRUE((*answers)[3].fits);
    // n is a variable here.
    EXPECT_FALSE((*answers)[4].fits);
    EXPECT_TRUE((*answers)[4].missing.empty());
    // The copy is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
    fs::remove_all(dir);
}

}  // namespace
