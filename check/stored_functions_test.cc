/*
 * Checks each function in stored_functions.h on one-line texts, with columns counted from one, the
 * way the compiler's caret reports them.
 */
#include "check/stored_functions.h"

#include <gtest/gtest.h>

TEST(StoredFunctions, TheFunctionAtTheCompilersCaret) {
    struct Case {
        const char* line;
        int column;
        const char* function;
    };
    // Columns count from one. In "    g = &cb;" the blanks take columns 1 to 4, g is 5 and the '='
    // is 7, where the caret stands. Column 0 lies before every character, so it finds no
    // identifier.
    const Case cases[] = {
        {"    printf(\"%d\\n\", apply(cb_half, 2.5));", 26, "cb_half"},
        {"int main(void) { g = cb_half; }", 20, "cb_half"},  // the caret at the '='
        {"    g = &cb;", 7, "cb"},
        {"\tp = (cb);", 11, "cb"},  // a tab takes the caret to column 9
        {"struct S s = { \"x\", cb };", 21, "cb"},
        {"    apply(make(), 2.5);", 11, ""},  // a call's value is no function's
        {"    apply(2.5);", 11, ""},
        {"    apply(cb);", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(function_at_caret(c.line, c.column), c.function) << c.line;
}

TEST(StoredFunctions, AFunctionUsedAsAValue) {
    EXPECT_TRUE(used_as_value("r = apply(cb, 2.5);", "cb"));
    EXPECT_TRUE(used_as_value("table[0] = cb;", "cb"));
    // A blank between the name and '(' still makes this a call of cb, and cb2 is another
    // identifier, so cb is never a value here.
    EXPECT_FALSE(used_as_value("r = cb (2.5) + cb2;", "cb"));
    EXPECT_FALSE(used_as_value("s.cb = 0; p->cb = 0;", "cb"));
    EXPECT_FALSE(used_as_value("r = cbx;", "cb"));
}

TEST(StoredFunctions, TheCallsAFunctionIsPassedTo) {
    // cb is an argument of both calls, and the expected vector lists apply before twice, as they
    // stand on the line.
    EXPECT_EQ(callees_passed("r = apply(cb, twice(cb), 2.5);", "cb"),
              (std::vector<std::string>{"apply", "twice"}));
    // A parenthesized group such as "(x + 1)" or "(cb)" is no call, and cb(2.5) calls cb rather
    // than passing it.
    EXPECT_EQ(callees_passed("r = apply((x + 1), cb);", "cb"), std::vector<std::string>{"apply"});
    EXPECT_TRUE(callees_passed("p = (cb); q = cb(2.5);", "cb").empty());
}

TEST(StoredFunctions, AFunctionChosenByAConditional) {
    EXPECT_TRUE(chosen_by_conditional("hook = flag ? add : sub;", "add"));
    EXPECT_TRUE(chosen_by_conditional("hook = flag ? add : sub;", "sub"));
    // No blank is needed after the ':' for cb to count as an operand.
    EXPECT_TRUE(chosen_by_conditional("run(n > 0 ? 0 :cb);", "cb"));
    EXPECT_FALSE(chosen_by_conditional("r = flag ? add(1, 2) : 0;", "add"));
    EXPECT_FALSE(chosen_by_conditional("case 1: hook = add;", "add"));
    EXPECT_FALSE(chosen_by_conditional("hook = flag ? other : add2;", "add"));
}

TEST(StoredFunctions, AFunctionConvertedByACast) {
    EXPECT_TRUE(converted_by_cast("fp = (int (*)()) cb_half;", "cb_half"));
    EXPECT_TRUE(converted_by_cast("p = (void *) & cb;", "cb"));
    // Here the cast converts cb2, not cb; on the next line the cast converts the value that cb's
    // call returns.
    EXPECT_FALSE(converted_by_cast("fp = cb; x = (int) cb2;", "cb"));
    EXPECT_FALSE(converted_by_cast("r = (int) cb(2.5);", "cb"));
}
