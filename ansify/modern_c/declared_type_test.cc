/*
 * Reads each declaration in the table and compares where the declarator starts, whether a type and
 * a sole int were found, whether the function's declarator is the first, and which function names
 * declared_functions returns.
 */
#include "ansify/modern_c/declared_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DeclaredType, SpecifiersBeforeTheDeclarators) {
    const struct {
        const char* text;
        const char* name;      // the function's declarator, its first occurrence
        const char* type_at;   // where a missing type goes: the text from there
        bool has_type;
        bool int_word;
        bool first;
        std::vector<std::string> functions;
    } cases[] = {
        {"extern onintr(), oops();", "oops", "onintr(), oops();", false, false, false,
         {"onintr", "oops"}},
        {"x; extern f();", "f", "f();", false, false, true, {"f"}},
        {"int f(a) int a; { static g(); }", "g", "g(); }", false, false, true, {"g"}},
        {"int report();", "report", "report();", true, true, true, {"report"}},
        {"static unsigned f();", "f", "f();", true, false, true, {"f"}},
        {"extern int x, f();", "f", "x, f();", true, true, false, {}},
        {"extern *f();", "f", "*f();", false, false, true, {}},
        {"FILE *f();", "f", "*f();", true, false, true, {}},
        {"extern int (*f)();", "f", "(*f)();", true, true, true, {}},
        {"f(void);", "f", "f(void);", false, false, true, {"f"}},
        {"LOCAL f(void);", "f", "f(void);", false, false, true, {"f"}},
        {"NODE f(void);", "f", "f(void);", true, false, true, {"f"}},
    };
    // LOCAL plays a storage-class macro, so it names no type, while the unlisted NODE does.
    const std::unordered_set<std::string> typeless = {"LOCAL"};
    for (const auto& c : cases) {
        // The leading space keeps the character just before begin inside the buffer during the
        // backward walk.
        std::string text = std::string(" ") + c.text;
        const char* begin = text.data() + 1;
        const char* end = text.data() + text.size();
        // The first occurrence of the name must be its declarator in each case's text.
        const char* name = strstr(begin, c.name);
        DeclaredType type = read_declared_type(begin, end, name, typeless);
        // The declarator is compared as the whole rest of the text, such as "x, f();".
        EXPECT_EQ(std::string(type.declarator), c.type_at) << c.text;
        EXPECT_EQ(type.has_type, c.has_type) << c.text;
        EXPECT_EQ(!type.int_word.empty(), c.int_word) << c.text;
        EXPECT_EQ(type.first, c.first) << c.text;
        std::vector<std::string> functions;
        for (std::string_view f : declared_functions(type)) functions.emplace_back(f);
        EXPECT_EQ(functions, c.functions) << c.text;
    }
}

}  // namespace
