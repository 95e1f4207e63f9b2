/*
 * Checks resolve_reserved_types and resolve_listing against a table read from a small source of
 * library-style typedefs, which also holds a marker line, an __extension__ typedef, a name with
 * two public typedefs, an inline function body and an attributed prototype that read_typedefs must
 * pass over.
 */
#include "cdrv/library_typedefs.h"

#include <gtest/gtest.h>

namespace {

// A few typedefs as the C library's headers write them.
const char library_source[] =
    "# 1 \"x.h\"\n"
    "typedef unsigned int __uid_t;\n"
    "__extension__ typedef long int __off_t;\n"
    "typedef __uid_t uid_t;\n"
    "typedef int (*__compar_fn_t) (const void *, const void *);\n"
    "typedef void (*__sighandler_t) (int);\n"
    "typedef struct _IO_FILE FILE;\n"
    "typedef struct _IO_FILE __FILE;\n"
    "typedef struct { int __val[2]; } __fsid_t;\n"
    "typedef char *__caddr_t;\n"
    "typedef long int __jmp_t[8];\n"
    "typedef __off_t off_t;\n"
    "typedef __off_t off2_t;\n"
    "typedef struct __attribute__ ((aligned (4))) { int a; } __anon_t, __anon2_t;\n"
    "static inline int f (int a) { return a; }\n"
    "extern int atoi (const char *__nptr) __attribute__ ((__pure__));\n";

// The cases cover replacement by one public name (uid_t, FILE), expansion of function-pointer and
// array typedefs including under a pointer, fallback to long int for __off_t, which has two public
// names, and declarations left as written, whose spacing survives because nothing changed.
TEST(LibraryTypedefs, ReservedNamesResolved) {
    TypedefTable table = read_typedefs(library_source);
    const struct {
        const char* declaration;
        const char* resolved;
    } cases[] = {
        {"extern __uid_t getuid (void);", "extern uid_t getuid (void);"},
        {"extern void qsort (void *, size_t, size_t, __compar_fn_t);",
         "extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));"},
        {"extern __sighandler_t signal (int, __sighandler_t);",
         "extern void (*signal (int, void (*) (int))) (int);"},
        {"extern int fclose (struct _IO_FILE *);", "extern int fclose (FILE *);"},
        {"extern int lseek (int, __off_t, int);", "extern int lseek (int, long int, int);"},
        {"extern int g (__compar_fn_t *cmp);",
         "extern int g (int (**cmp) (const void *, const void *));"},
        {"extern int p (__jmp_t *);", "extern int p (long int (*)[8]);"},
        // Not resolved: an anonymous structure, a qualified pointer typedef,
        // an unknown name, and reserved parameter names alone.
        {"extern int h (__fsid_t);", "extern int h (__fsid_t);"},
        {"extern int k (const __caddr_t);", "extern int k (const __caddr_t);"},
        {"extern int m (__unknown_t);", "extern int m (__unknown_t);"},
        {"extern int atoi (const char *__nptr);", "extern int atoi (const char *__nptr);"},
        {"extern int  printf (const char *, ...);", "extern int  printf (const char *, ...);"},
    };
    // The declaration is streamed into a failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(resolve_reserved_types(c.declaration, table), c.resolved) << c.declaration;
}

TEST(LibraryTypedefs, ListingLinesKeepTheirFrame) {
    TypedefTable table = read_typedefs(library_source);
    const std::string listing =
        "/* compiled from: . */\n"
        "/* SYSCALLS.c:3:NC */ extern __uid_t getuid (void);\n"
        "/* SYSCALLS.c:4:NF */ static int f (__off_t a); /* (a) __off_t a; */\n"
        "not a declaration line __uid_t;\n";
    // The header line and a line that does not parse stay as they are; in the NF line only the
    // prototype is resolved, and the __off_t in its trailer is kept.
    EXPECT_EQ(resolve_listing(listing, table),
              "/* compiled from: . */\n"
              "/* SYSCALLS.c:3:NC */ extern uid_t getuid (void);\n"
              "/* SYSCALLS.c:4:NF */ static int f (long int a); /* (a) __off_t a; */\n"
              "not a declaration line __uid_t;\n");
}

}  // namespace
