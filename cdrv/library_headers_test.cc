/*
 * Checks strip_line_markers on a hand-made gcc -E -dI sample with nested includes, and
 * note_headers on a listing with a compiled-from line and a trailer.
 */
#include "cdrv/library_headers.h"

#include <gtest/gtest.h>

namespace {

// The preprocessed text of a source that includes <stdlib.h> and then
// <sys/types.h>, which <stdlib.h> has entered already through an internal
// header, as gcc -E -dI writes it.
const char marked[] =
    "# 0 \"/src/lib.c\"\n"
    "# 0 \"<built-in>\"\n"
    "# 0 \"<command-line>\"\n"
    "# 1 \"/usr/include/stdc-predef.h\" 1 3 4\n"
    "# 0 \"<command-line>\" 2\n"
    "# 1 \"/src/lib.c\"\n"
    "#include <stdlib.h>\n"
    "# 1 \"/src/lib.c\"\n"
    "# 1 \"/usr/include/stdlib.h\" 1 3 4\n"
    "extern void exit (int);\n"
    "#include <bits/internal.h>\n"
    "# 3 \"/usr/include/stdlib.h\" 3 4\n"
    "# 1 \"/usr/include/bits/internal.h\" 1 3 4\n"
    "\n"
    "extern void __internal (void);\n"
    "#include <sys/types.h>\n"
    "# 1 \"/usr/include/sys/types.h\" 1 3 4\n"
    "typedef int ssize_t;\n"
    "# 3 \"/usr/include/bits/internal.h\" 2 3 4\n"
    "# 4 \"/usr/include/stdlib.h\" 2 3 4\n"
    "extern int\n"
    "  abs (int);\n"
    "# 2 \"/src/lib.c\" 2\n"
    "#include <sys/types.h>\n"
    "int own;\n";

// exit and abs stand directly in stdlib.h, and __internal comes from an internal header inside it,
// so all three are credited to stdlib.h; ssize_t is entered through that internal header yet
// credited to sys/types.h, which the source includes itself; own is the source's own line and gets
// an empty header.
TEST(LibraryHeaders, EachLineIsCreditedToTheInnermostHeaderTheSourceIncludes) {
    LibrarySource source = strip_line_markers(marked);
    // The blank line, the markers and the #include lines are gone from text, so headers holds one
    // entry for each remaining line.
    EXPECT_EQ(source.text,
              "extern void exit (int);\nextern void __internal (void);\ntypedef int ssize_t;\n"
              "extern int\n  abs (int);\nint own;\n");
    EXPECT_EQ(source.headers, (std::vector<std::string>{"stdlib.h", "stdlib.h", "sys/types.h",
                                                        "stdlib.h", "stdlib.h", ""}));
}

TEST(LibraryHeaders, DeclarationLinesNoteTheirHeader) {
    const std::string listing =
        "/* compiled from: . */\n"
        "/* SYSCALLS.c:1:NC */ extern void exit (int);\n"
        "/* SYSCALLS.c:2:NF */ static int f (int a); /* (a) int a; */\n"
        "/* SYSCALLS.c:3:NC */ extern int own (void);\n";
    EXPECT_EQ(note_headers(listing, {"stdlib.h", "stdio.h", ""}),
              "/* compiled from: . */\n"
              "/* SYSCALLS.c:1:NC */ extern void exit (int); /* <stdlib.h> */\n"
              "/* SYSCALLS.c:2:NF */ static int f (int a); /* (a) int a; */ /* <stdio.h> */\n"
              "/* SYSCALLS.c:3:NC */ extern int own (void);\n");
}

}  // namespace
