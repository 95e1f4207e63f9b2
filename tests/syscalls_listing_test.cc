// The library-prototype listing made at build time: every line in the form
// the aux-info reader accepts, and the prototypes of common library
// functions in it with their parameter lists and their standard headers.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/sandbox.h"

namespace {

const char listing_dir[] = BINARY_DIR "/lib/cdrv-lib/dpmix/3.02/";

// Whether a listing line has the reader's form for a declaration in
// SYSCALLS.c: "/* SYSCALLS.c:LINE:SK */ PROTOTYPE", where the prototype
// starts with the storage class and ends at the first ';' from its eighth
// character on, followed by nothing or, for a definition, by the comment
// " /* (NAMES) DECLARATIONS */", and then by the note of its standard header
// " /* <HEADER> */" or nothing. Hands out the line number, the prototype and
// the header.
bool has_reader_form(std::string line, long* number, std::string* prototype,
                     std::string* header) {
    header->clear();
    size_t note = line.rfind(" /* <");
    if (note != std::string::npos && line.ends_with("> */")) {
        *header = line.substr(note + 5, line.size() - 4 - note - 5);
        line.erase(note);
    }
    const std::string opener = "/* SYSCALLS.c:";
    if (!line.starts_with(opener)) return false;
    size_t digits_end = line.find_first_not_of("0123456789", opener.size());
    if (digits_end == opener.size() || digits_end == std::string::npos) return false;
    *number = std::stol(line.substr(opener.size(), digits_end - opener.size()));
    std::string rest = line.substr(digits_end);
    if (rest.size() < 8 || rest[0] != ':' ||
        std::string("NOI").find(rest[1]) == std::string::npos ||
        std::string("FC").find(rest[2]) == std::string::npos || rest.substr(3, 4) != " */ ")
        return false;
    std::string text = rest.substr(7);
    if (!text.starts_with("extern") && !text.starts_with("static")) return false;
    size_t semicolon = text.find(';', 7);
    if (semicolon == std::string::npos) return false;
    *prototype = text.substr(0, semicolon + 1);
    std::string trailer = text.substr(semicolon + 1);
    if (trailer.empty()) return rest[2] == 'C';
    size_t names_end = trailer.find(')');
    if (rest[2] != 'F' || !trailer.starts_with(" /* (") || names_end == std::string::npos)
        return false;
    std::string declarations = trailer.substr(names_end + 1);
    return declarations == " */" ||
           (declarations.starts_with(" ") && declarations.ends_with(" */") &&
            declarations.find("*/") == declarations.size() - 2);
}

// The function name of a prototype whose declarator ends in a parameter
// list ("extern int f (int);", "extern void (*g (int)) (int);"), or empty.
std::string declared_name(const std::string& prototype) {
    size_t close = prototype.find_last_not_of(" \t", prototype.size() - 2);
    if (prototype[close] != ')') return "";
    for (;;) {
        int depth = 0;
        size_t open = close;
        for (;; open--) {
            if (prototype[open] == ')') depth++;
            if (prototype[open] == '(' && --depth == 0) break;
        }
        if (prototype[open - 2] == ')' && prototype[open - 3] == ')') {
            close = open - 3;
            continue;
        }
        EXPECT_EQ(prototype[open - 1], ' ') << prototype;
        size_t end = open - 1;
        size_t begin = prototype.find_last_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$", end - 1);
        return prototype.substr(begin + 1, end - begin - 1);
    }
}

TEST(SyscallsListing, FormCheck) {
    const struct {
        const char* line;
        bool accepted;
    } cases[] = {
        {"/* SYSCALLS.c:1:NC */ extern int f (int);", true},
        {"/* SYSCALLS.c:1:NC */ extern int f (int); /* <stdio.h> */", true},
        {"/* SYSCALLS.c:2:NF */ static int f (char *a); /* (a) char *a; */ /* <stdio.h> */", true},
        {"/* SYSCALLS.c:2:NF */ static int f (char *a); /* (a) char *a; */", true},
        {"/* SYSCALLS.c:3:OF */ static int f (void); /* () */", true},
        {"/* t.c:1:NC */ extern int f (int);", false},
        {"/* SYSCALLS.c::NC */ extern int f (int);", false},
        {"/* SYSCALLS.c:1:XC */ extern int f (int);", false},
        {"/* SYSCALLS.c:1:NC */ int f (int);", false},
        {"/* SYSCALLS.c:1:NC */ extern int f (int)", false},
        {"/* SYSCALLS.c:1:NC */ extern int f (int); /* (a) int a; */", false},
        {"/* SYSCALLS.c:1:NF */ static int f (char *a); /* (a) char *a;*/", false},
    };
    for (const auto& c : cases) {
        long number;
        std::string prototype, header;
        EXPECT_EQ(has_reader_form(c.line, &number, &prototype, &header), c.accepted) << c.line;
    }
}

TEST(SyscallsListing, EveryLineHasTheReadersForm) {
    std::string source = read_file(std::string(listing_dir) + "SYSCALLS.c");
    std::string listing = read_file(std::string(listing_dir) + "SYSCALLS.cX");
    ASSERT_FALSE(listing.empty());
    // cdrv ends the listing with its closing line.
    const std::string closing = "/* end of listing */\n";
    ASSERT_TRUE(listing.ends_with(closing));
    listing.resize(listing.size() - closing.size());
    long source_lines = std::count(source.begin(), source.end(), '\n');

    std::istringstream in(listing);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "/* compiled from: . */");
    std::map<std::string, std::string> prototypes;  // by function name
    std::map<std::string, std::string> headers;     // by function name
    std::map<std::pair<long, std::string>, std::string> by_place;
    int count = 0;
    while (std::getline(in, line)) {
        long number;
        std::string prototype, header;
        ASSERT_TRUE(has_reader_form(line, &number, &prototype, &header)) << line;
        // Only the headers the library source names itself, never an
        // internal one.
        EXPECT_FALSE(header.starts_with("bits/")) << line;
        EXPECT_GE(number, 1) << line;
        EXPECT_LE(number, source_lines) << line;
        EXPECT_EQ(prototype.find("__va_list_tag"), std::string::npos) << line;
        for (const char* internal : {"__uid_t", "__off_t", "__compar_fn_t", "__sighandler_t",
                                     "_IO_FILE", "__gnuc_va_list"})
            EXPECT_EQ(prototype.find(internal), std::string::npos) << line;
        std::string name = declared_name(prototype);
        if (name.empty()) continue;
        // The reader refuses one place declared with two texts.
        auto [place, added] = by_place.try_emplace({number, name}, prototype);
        EXPECT_TRUE(added || place->second == prototype) << line;
        prototypes[name] = prototype;
        headers[name] = header;
        count++;
    }
    EXPECT_GT(count, 500);

    const std::map<std::string, std::string> expected = {
        {"printf", "extern int printf (const char *, ...);"},
        {"vfprintf", "extern int vfprintf (FILE *, const char *, va_list);"},
        // The library's internal type names resolve to the public typedef
        // defined as them, or else to their underlying type.
        {"qsort",
         "extern void qsort (void *, size_t, size_t, int (*) (const void *, const void *));"},
        {"signal", "extern sig_t signal (int, sig_t);"},
        {"getuid", "extern uid_t getuid (void);"},
        {"lseek", "extern off_t lseek (int, off_t, int);"},
        {"fclose", "extern int fclose (FILE *);"},
        {"open", "extern int open (const char *, int, ...);"},
        {"getpwnam", "extern struct passwd *getpwnam (const char *);"},
    };
    for (const auto& [name, prototype] : expected) EXPECT_EQ(prototypes[name], prototype) << name;

    const std::map<std::string, std::string> expected_headers = {
        {"printf", "stdio.h"}, {"strlen", "string.h"},   {"qsort", "stdlib.h"},
        {"exit", "stdlib.h"},  {"read", "unistd.h"},     {"chmod", "sys/stat.h"},
        {"select", "sys/select.h"}, {"strcasecmp", "strings.h"}, {"getopt", "unistd.h"},
    };
    for (const auto& [name, header] : expected_headers) EXPECT_EQ(headers[name], header) << name;
}

}  // namespace
