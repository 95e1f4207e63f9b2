#include "check/check_compile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "listing/compile.h"

// A source is checked with the new text of a header the run rewrites in
// place of its include, between "#line"s that name each file's own lines;
// the header's own includes are found from its directory.
TEST(CheckText, InlinesTheRunsHeadersBetweenLineDirectives) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("check_text." + std::to_string(getpid()));
    fs::create_directories(dir / "inc");
    std::ofstream(dir / "inc" / "h.h") << "old\n";
    std::ofstream(dir / "inc" / "other.h") << "other\n";
    std::string source = (dir / "s.c").string();
    std::string header = fs::canonical(dir / "inc" / "h.h").string();
    std::string text = check_text(
        source.c_str(), "int a;\n#include \"inc/h.h\"\nint b;\n", {}, [&](const std::string& real) {
            if (real != header) return std::optional<InlinedHeader>();
            return std::optional<InlinedHeader>(
                InlinedHeader{header, "#include \"other.h\"\nextern int f(int a);"});
        });
    EXPECT_EQ(text, "#line 1 \"" + source + "\"\nint a;\n#line 1 \"" + header +
                        "\"\n#include \"" + header.substr(0, header.rfind('/') + 1) +
                        "other.h\"\nextern int f(int a);\n#line 3 \"" + source + "\"\nint b;\n");
    fs::remove_all(dir);
}

// The driver's search for included headers, in its order: -iquote for
// quoted names only; -I, then -isystem, then -idirafter for both.
TEST(IncludeSearch, FollowsTheDriversOrder) {
    CompileCommand compile{{"cdrv", "-Iinc", "-iquote", "q", "-isystem", "/s", "-I", "b",
                            "-idirafter", "/a", "-I-", "-include", "x.h"},
                           "/w"};
    IncludeSearch search = include_search(compile);
    EXPECT_EQ(search.quoted, std::vector<std::string>({"/w/q/"}));
    EXPECT_EQ(search.bracketed, std::vector<std::string>({"/w/inc/", "/w/b/", "/s/", "/a/"}));
}
