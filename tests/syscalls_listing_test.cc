// The library-prototype listing made at build time: every line in the form
// the aux-info reader accepts, and the prototypes of common library
// functions in it with their parameter lists.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "tests/sandbox.h"

namespace {

const char listing_dir[] = BINARY_DIR "/lib/cdrv-lib/dpmix/3.02/";

// One declaration line: "/* SYSCALLS.c:LINE:SK */ PROTOTYPE[ TRAILER]".
// The prototype starts with the storage class and ends at the first ';'
// from its eighth character on; after it comes nothing, or for a definition
// the comment "/* (NAMES) DECLARATIONS */".
const std::regex declaration_line(
    R"(/\* SYSCALLS\.c:([0-9]+):[NOI][FC] \*/ ((extern|static)[^;]*;)( /\* \([^)]*\) ((?:(?!\*/).)* )?\*/)?)");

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

TEST(SyscallsListing, EveryLineHasTheReadersForm) {
    std::string source = read_file(std::string(listing_dir) + "SYSCALLS.c");
    std::string listing = read_file(std::string(listing_dir) + "SYSCALLS.cX");
    ASSERT_FALSE(listing.empty());
    ASSERT_TRUE(listing.ends_with("\n"));
    long source_lines = std::count(source.begin(), source.end(), '\n');

    std::istringstream in(listing);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "/* compiled from: . */");
    std::map<std::string, std::string> prototypes;  // by function name
    std::map<std::pair<long, std::string>, std::string> by_place;
    int count = 0;
    while (std::getline(in, line)) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, declaration_line)) << line;
        long number = std::stol(parts[1]);
        EXPECT_GE(number, 1) << line;
        EXPECT_LE(number, source_lines) << line;
        std::string prototype = parts[2];
        EXPECT_EQ(prototype.find("__va_list_tag"), std::string::npos) << line;
        std::string name = declared_name(prototype);
        if (name.empty()) continue;
        // The reader refuses one place declared with two texts.
        auto [place, added] = by_place.try_emplace({number, name}, prototype);
        EXPECT_TRUE(added || place->second == prototype) << line;
        prototypes[name] = prototype;
        count++;
    }
    EXPECT_GT(count, 500);

    const std::map<std::string, std::string> expected = {
        {"printf", "extern int printf (const char *, ...);"},
        {"vfprintf", "extern int vfprintf (FILE *, const char *, va_list);"},
        {"qsort", "extern void qsort (void *, size_t, size_t, __compar_fn_t);"},
        {"signal", "extern __sighandler_t signal (int, __sighandler_t);"},
        {"open", "extern int open (const char *, int, ...);"},
        {"getpwnam", "extern struct passwd *getpwnam (const char *);"},
    };
    for (const auto& [name, prototype] : expected) EXPECT_EQ(prototypes[name], prototype) << name;
}

}  // namespace
