/*
 * Checks the declaration helpers against literal examples. It covers the typedef names and tags a
 * declaration needs, reserved words and keywords, how literals tokenize, typeless specifiers, and
 * how the default argument promotions rewrite types. The table-driven tests run each case under
 * SCOPED_TRACE or name it in the failure message, so a failing expectation shows its input.
 */
#include "support/c_declaration.h"

#include <gtest/gtest.h>

namespace {

TEST(CDeclaration, NamesNeededAreTypesAndTags) {
    // Each case lists the expected typedef names and tags in order of first appearance; empty
    // lists mean the declaration needs only keywords.
    const struct {
        const char* declaration;
        std::vector<std::string> types, tags;
    } cases[] = {
        {"extern int printf (const char *, ...);", {}, {}},
        {"extern int utime (const char *, const struct utimbuf *);", {}, {"struct utimbuf"}},
        {"extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));",
         {"size_t"},
         {}},
        {"extern FILE *fdopen (int fd, const char *mode);", {"FILE"}, {}},
        {"extern int g (unsigned size_t, char *FILE);", {}, {}},
        {"extern sig_t signal (int, sig_t);", {"sig_t"}, {}},
        {"extern void (*signal (int sig, void (*handler) (int))) (int);", {}, {}},
        {"static union u *f (enum e, struct s, uid_t *const restrict, char [10]);",
         {"uid_t"},
         {"union u", "enum e", "struct s"}},
        {"extern int f (int (*) (pid_t), pid_t);", {"pid_t"}, {}},
        {"extern int h (int __attribute__ ((unused)) a);", {}, {}},
    };
    // The g case shows that size_t after unsigned and FILE after char are parameter names rather
    // than types, and the signal cases show nested groups and lists that need nothing more.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        NeededNames needed = names_needed(c.declaration);
        EXPECT_EQ(needed.typedef_names, c.types);
        EXPECT_EQ(needed.tags, c.tags);
    }
}

TEST(CDeclaration, ReservedIdentifiersAndKeywords) {
    for (const char* word : {"__uid_t", "_IO_FILE", "__x"}) EXPECT_TRUE(is_reserved_identifier(word));
    // "a__b" has its double underscore only in the middle, and "_" is too short to be reserved.
    for (const char* word : {"_x", "uid_t", "a__b", "_"}) EXPECT_FALSE(is_reserved_identifier(word));
    for (const char* word : {"__restrict", "_Bool", "__builtin_va_list", "const", "struct"})
        EXPECT_TRUE(is_declaration_keyword(word));
    EXPECT_FALSE(is_declaration_keyword("size_t"));
}

TEST(CDeclaration, LiteralsAreOneToken) {
    std::string text = "int f (void) __asm__ (\"a b\\\"c\");";
    std::vector<DeclarationToken> tokens = declaration_tokens(text);
    // Ten tokens: int, f, (, void, ), __asm__, (, the literal, ) and ;, so the literal sits at
    // index 7 with its escaped quote kept inside.
    ASSERT_EQ(tokens.size(), 10u);
    EXPECT_EQ(tokens[7].in(text), "\"a b\\\"c\"");
}

}  // namespace

TEST(CDeclaration, TypelessSpecifiers) {
    for (const char* word : {"extern", "static", "register", "auto", "const", "volatile"})
        EXPECT_TRUE(is_typeless_specifier(word)) << word;
    // None of these is in the typeless list: type keywords, a typedef name and typedef itself.
    for (const char* word : {"int", "unsigned", "FILE", "struct", "typedef"})
        EXPECT_FALSE(is_typeless_specifier(word)) << word;
}

TEST(CDeclaration, PromotedTypes) {
    const struct {
        const char* type;
        const char* promoted;  // null: the promotions leave it alone
    } cases[] = {
        {"float", "double"}, {"unsigned char", "int"}, {"short int", "int"}, {"_Bool", "int"},
        {"int", nullptr},    {"double", nullptr},      {"char *", nullptr},  {"real", nullptr},
    };
    // "char *" holds a non-word token and "real" matches no keyword, so both give null.
    for (const auto& c : cases) {
        const char* promoted = promoted_type(c.type);
        EXPECT_STREQ(promoted, c.promoted) << c.type;
    }
}
