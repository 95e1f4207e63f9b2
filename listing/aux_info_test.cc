/*
 * Exercises read_aux_info against listings written into a fresh temporary directory, with file
 * times set so that listings count as fresh. Each test checks the records filed per source file
 * and per function, the diagnostics printed on stderr, and whether a listing is kept, deleted or
 * made anew. The fixture sets the working directory and the diagnostics program name for each test
 * and installs the knrify tail reader by default. It provides helpers to write timed files, read a
 * source or the library listing, and walk a file's record list or a function's chain. Corrupted
 * and cut listings are remade with a driver that cannot run, so only the reports and the
 * taken-back records are left to check.
 */
#include "listing/aux_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansify/record_tail.h"
#include "knrify/record_tail.h"
#include "listing/aux_line.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

// Times that order the files of a test: headers, then sources, then listings.
const time_t header_time = 1000000000;
// Headers are older than sources, which are older than listings, so read_aux_info finds no listing
// out of date and uses it as written.
const time_t source_time = header_time + 100;
const time_t listing_time = header_time + 200;

// The header line of each written listing. Its directory "." is relative, so it resolves to the
// source's own directory.
const char header[] = "/* compiled from: . */\n";

// Each test works in a fresh directory and fills tables of its own.
class AuxInfoTest : public testing::Test {
   protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so pattern becomes the directory's name. canonical
        // resolves links, so the paths built here match the absolute names the reader files.
        std::string pattern = (fs::temp_directory_path() / "aux_info_test.XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = fs::canonical(pattern).string();
        // Diagnostic names are shortened relative to this directory, which is why the expected
        // messages say "a.cX" rather than a full path.
        set_working_directory(dir_.c_str());
        // Messages are prefixed with this program name. Tests that expect "ansify:" reopen the
        // diagnostics under that name.
        open_diagnostics("knrify");
        declarations_.fill_tail = fill_knrify_tail;
        // Quiet mode would hide the "using existing listing" note that several tests expect.
        set_quiet(false);
    }

    void TearDown() override {
        // The name set in SetUp dies with the test: later tests must not
        // take it for theirs.
        set_working_directory("");
        // A failed test leaves its directory behind and prints its path, so the files can be
        // inspected.
        if (HasFailure()) {
            fprintf(stderr, "kept: %s\n", dir_.c_str());
            return;
        }
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes a file of the test directory with the given modification time.
    void write(const std::string& name, const std::string& content, time_t mtime) const {
        fs::path file = path(name);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        // utimes sets both the access and the modification time to mtime, with zero microseconds,
        // and fails the test if it cannot.
        struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimes(file.c_str(), times), 0) << name;
    }

    // A source a.c, an empty header h.h and a fresh listing of a.c.
    void write_fresh_listing(const std::string& body) const {
        write("a.c", "", source_time);
        write("h.h", "", header_time);
        // listing_end_line is the driver's closing line; a found listing without it would be
        // treated as cut short and remade.
        write("a.cX", header + body + listing_end_line, listing_time);
    }

    // Reads the listing of a source, or the library listing (which no
    // compile command makes).
    void read(const std::string& source, bool keep = false, bool is_syscalls = false) {
        // A null compile command makes read_aux_info treat the source as the library listing,
        // which is never made, tested for freshness or removed.
        read_aux_info(declarations_, path(source).c_str(), is_syscalls ? nullptr : &compile_, keep);
    }

    // The records of a file of the test directory, in list order.
    const SourceFile* file(const std::string& name) { return file_at(path(name)); }

    const SourceFile* file_at(const std::string& absolute) {
        // lookup_or_add enters a missing name, so a file that was never filed yields a null file
        // rather than a failed lookup.
        return lookup_or_add(declarations_.files, absolute.c_str())->file;
    }

    // The chain of a function, latest first.
    const DeclRecord* first_decl(const char* function) {
        // A function whose name was entered but which has no filed record gives null here as well.
        return lookup_or_add(declarations_.functions, function)->first_decl;
    }

    static std::vector<const DeclRecord*> records_of(const SourceFile* file) {
        std::vector<const DeclRecord*> records;
        // A null file gives an empty list, so tests can compare sizes without checking for null
        // first.
        if (file)
            for (const DeclRecord* r = file->decls; r; r = r->next_in_file) records.push_back(r);
        return records;
    }

    static std::vector<std::string> formals_of(const DeclRecord* record) {
        std::vector<std::string> texts;
        for (const FormalsList* node = record->formals; node; node = node->next)
            texts.push_back(node->text);
        return texts;
    }

    std::string dir_;
    Declarations declarations_;
    CompileCommand compile_ = build_compile_command("cdrv", "");
};

TEST_F(AuxInfoTest, AnsifyFilesEveryFunctionDeclaration) {
    declarations_.fill_tail = fill_ansify_tail;
    open_diagnostics("ansify");
    write_fresh_listing(
        "/* h.h:3:NC */ extern int open_it (const char *, int);\n"
        "/* a.c:2:OF */ extern int f (int a, char *b); /* (a, b) int a; char *b; */\n"
        "/* a.c:4:NF */ extern int (*h (int a)) (double); /* (a) int a; */\n"
        "/* a.c:5:OC */ static int s (/* ??? */);\n"
        "/* a.c:7:IC */ extern int foo (/* ??? */);\n"
        "/* a.c:8:NC */ extern int (*table (void))[4];\n");
    // The only output expected is the note announcing that the existing listing is used.
    testing::internal::CaptureStderr();
    read("a.c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ansify: using existing listing `a.cX'\n");

    std::vector<const DeclRecord*> in_a = records_of(file("a.c"));
    // Of the six lines, four name a.c and one names h.h.
    ASSERT_EQ(in_a.size(), 4u);  // the array-returning declarator is passed over
    // Descending line order while listings are being read.
    const DeclRecord* foo = in_a[0];
    const DeclRecord* s = in_a[1];
    const DeclRecord* h = in_a[2];
    const DeclRecord* f = in_a[3];

    EXPECT_STREQ(f->func->key, "f");
    EXPECT_EQ(f->line, 2);
    EXPECT_STREQ(f->text, "extern int f (int a, char *b);");
    EXPECT_EQ(f->is_definition, 1);
    EXPECT_EQ(f->is_prototyped, 0);
    EXPECT_EQ(f->is_static, 0);
    EXPECT_EQ(f->is_implicit, 0);
    EXPECT_EQ(f->formals_count, 1);
    // The whole own list is kept as a single formal text, so formals_count is one.
    EXPECT_EQ(formals_of(f), std::vector<std::string>{"int a, char *b"});
    EXPECT_EQ(f->definition, nullptr);
    EXPECT_EQ(f->file, file("a.c"));

    // The function's own list first, then the list of the returned type.
    EXPECT_STREQ(h->func->key, "h");
    EXPECT_EQ(h->is_prototyped, 1);
    EXPECT_EQ(h->formals_count, 2);
    EXPECT_EQ(formals_of(h), (std::vector<std::string>{"int a", "double"}));

    EXPECT_STREQ(s->func->key, "s");
    EXPECT_EQ(s->is_static, 1);
    EXPECT_EQ(s->is_definition, 0);
    EXPECT_EQ(formals_of(s), std::vector<std::string>{"/* ??? */"});

    EXPECT_STREQ(foo->func->key, "foo");
    EXPECT_EQ(foo->is_implicit, 1);
    EXPECT_EQ(foo->is_prototyped, 0);

    std::vector<const DeclRecord*> in_h = records_of(file("h.h"));
    ASSERT_EQ(in_h.size(), 1u);
    EXPECT_STREQ(in_h[0]->text, "extern int open_it (const char *, int);");
    // A header file named by the listing gets its modification time from disk.
    EXPECT_EQ(in_h[0]->file->mtime, header_time);
    // The function with an array-returning declarator leaves no chain at all.
    EXPECT_EQ(first_decl("table"), nullptr);
}

TEST_F(AuxInfoTest, KnrifyKeepsPrototypedRecordsWithTheirTrailers) {
    write_fresh_listing(
        "/* a.c:2:NF */ extern int f (int a, char *b); /* (a, b) int a; char *b; */\n"
        "/* a.c:3:NF */ extern int g (void); /* () */\n"
        "/* a.c:4:OF */ static int s (void); /* () */\n"
        "/* a.c:5:OF */ extern int old (int x); /* (x) int x; */\n"
        "/* a.c:6:OC */ extern int old_decl ();\n"
        "/* a.c:7:NC */ extern int proto_decl (long);\n"
        "/* a.c:8:NF */ extern int (*p (int a)) (double); /* (a) int a; */\n");
    read("a.c");

    std::vector<const DeclRecord*> records = records_of(file("a.c"));
    // Five of the seven records are kept. old is an old-style definition with a parameter, so it
    // is not prototyped and is dropped; old_decl is an old-style declaration and is dropped too.
    ASSERT_EQ(records.size(), 5u);
    const DeclRecord* p = records[0];
    const DeclRecord* proto_decl = records[1];
    const DeclRecord* s = records[2];
    const DeclRecord* g = records[3];
    const DeclRecord* f = records[4];

    EXPECT_STREQ(f->formal_names, "a, b");
    EXPECT_STREQ(f->formal_decls, "int a; char *b;");
    EXPECT_STREQ(g->formal_names, "");
    EXPECT_STREQ(g->formal_decls, "");
    // An old-style definition without parameters counts as prototyped.
    EXPECT_STREQ(s->func->key, "s");
    EXPECT_EQ(s->is_prototyped, 1);
    // A declaration reads no trailer, so its names and declarations stay null rather than empty.
    EXPECT_EQ(proto_decl->formal_names, nullptr);
    EXPECT_EQ(proto_decl->formal_decls, nullptr);
    EXPECT_EQ(proto_decl->is_definition, 0);
    EXPECT_EQ(p->formals_count, 2);
    // The knrify reading keeps the count of lists but, as expected here, builds no formal texts.
    EXPECT_EQ(p->formals, nullptr);
    EXPECT_STREQ(p->formal_names, "a");
    // Old-style records other than parameterless definitions are not filed,
    // but their function names are entered.
    EXPECT_EQ(first_decl("old"), nullptr);
    EXPECT_EQ(first_decl("old_decl"), nullptr);
}

TEST_F(AuxInfoTest, TrailerDeclarationsEndAtTheFirstCommentCloser) {
    write_fresh_listing(
        "/* a.c:2:NF */ extern int f (int (*fp) (char *), char *s); /* (fp, s) int (*fp)(); "
        "char *s; */ trailing words\n"
        "/* a.c:3:NF */ extern int g (int a); /* (a)  */\n");
    read("a.c");
    std::vector<const DeclRecord*> records = records_of(file("a.c"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[1]->formal_decls, "int (*fp)(); char *s;");
    // Two spaces before the closer leave an empty declaration text.
    EXPECT_STREQ(records[0]->formal_decls, "");
}

TEST_F(AuxInfoTest, TypedefExpansionsAreWrittenBackAsTheirNames) {
    declarations_.fill_tail = fill_ansify_tail;
    write_fresh_listing(
        "/* a.c:2:NC */ extern int fclose (struct _iobuf *);\n"
        "/* a.c:3:NC */ extern struct _iobuf *fopen2 (const char *, struct _iobuf *);\n"
        "/* a.c:4:NC */ extern int other (struct _iobufx *);\n");
    read("a.c");
    std::vector<const DeclRecord*> records = records_of(file("a.c"));
    ASSERT_EQ(records.size(), 3u);
    // The structure spelling is written back as FILE in the record text and in its formals. The
    // longer tag in records[0] stays as the compiler wrote it.
    EXPECT_STREQ(records[2]->text, "extern int fclose (FILE *);");
    EXPECT_EQ(formals_of(records[2]), std::vector<std::string>{"FILE *"});
    EXPECT_STREQ(records[1]->text, "extern FILE *fopen2 (const char *, FILE *);");
    EXPECT_STREQ(records[0]->text, "extern int other (struct _iobufx *);");
}

TEST(RestoreTypedefNames, CopiesTheLineOnlyWhenSomethingWasReplaced) {
    // Null means no replacement was made. A match after the first line feed is not replaced, and
    // neither is a tag followed by more identifier characters.
    EXPECT_EQ(restore_typedef_names("extern int f (int);\nnext line struct _iobuf\n"), nullptr);
    EXPECT_EQ(restore_typedef_names("struct _iobuf_t x;\n"), nullptr);
    // The returned copy belongs to the caller and must be freed with free. Here a letter before
    // "struct" does not stop the replacement.
    char* restored = restore_typedef_names("xstruct _iobuf, struct _iobuf*\n");
    EXPECT_STREQ(restored, "xFILE, FILE*\n");
    free(restored);
}

TEST_F(AuxInfoTest, DuplicateDeclarationsAreFiledOnce) {
    write("a.c", "", source_time);
    write("b.c", "", source_time);
    write("h.h", "", header_time);
    write("a.cX", std::string(header) + "/* h.h:3:NC */ extern int shared (int);\n" + listing_end_line,
          listing_time);
    write("b.cX",
          std::string(header) +
              "/* h.h:3:NC */ extern int shared (int);\n"
              "/* h.h:3:NC */ extern int other (int);\n" + listing_end_line,
          listing_time);
    // Reading a.c a second time, after b.c, must not file a second copy of shared.
    read("a.c");
    read("b.c");
    read("a.c");
    std::vector<const DeclRecord*> records = records_of(file("h.h"));
    ASSERT_EQ(records.size(), 2u);
    // The record filed last, other, comes first in h.h's list.
    EXPECT_STREQ(records[0]->func->key, "other");
    EXPECT_STREQ(records[1]->func->key, "shared");
}

TEST_F(AuxInfoTest, OneDeclarationWithTwoTextsIsFatal) {
    write("a.c", "", source_time);
    write("b.c", "", source_time);
    write("h.h", "", header_time);
    write("a.cX", std::string(header) + "/* h.h:3:NC */ extern int twice (int);\n" + listing_end_line,
          listing_time);
    write("b.cX", std::string(header) + "/* h.h:3:NC */ extern int twice (long);\n" + listing_end_line,
          listing_time);
    read("a.c");
    EXPECT_EXIT(read("b.c"), testing::ExitedWithCode(33),
                testing::Eq(path("h.h") + ":3: error: declaration of function `twice' takes different "
                                          "forms\n"));
}

TEST_F(AuxInfoTest, ADroppedKnrifyRecordStillMeetsTheDuplicateCheck) {
    write("a.c", "", source_time);
    write("b.c", "", source_time);
    write("h.h", "", header_time);
    write("a.cX", std::string(header) + "/* h.h:3:NC */ extern int mixed (int);\n" + listing_end_line,
          listing_time);
    write("b.cX", std::string(header) + "/* h.h:3:OC */ extern int mixed ();\n" + listing_end_line,
          listing_time);
    read("a.c");
    // The old-style record from b.c would be dropped by the knrify tail, yet it is still compared
    // with a.c's record and found to differ.
    EXPECT_EXIT(read("b.c"), testing::ExitedWithCode(33),
                testing::Eq(path("h.h") + ":3: error: declaration of function `mixed' takes different "
                                          "forms\n"));
}

TEST_F(AuxInfoTest, RelativeCompileDirectoriesAreTakenFromTheSourceDirectory) {
    write("src/a.c", "", source_time);
    write("src/inc/h.h", "", header_time);
    write("src/a.cX",
          "/* compiled from: inc */\n"
          "/* h.h:3:NC */ extern int in_inc (int);\n"
          "/* ../a.c:5:NC */ extern int in_src (int);\n" + std::string(listing_end_line),
          listing_time);
    // The header directory "inc" is joined to src/. h.h then resolves to src/inc/h.h and "../a.c"
    // resolves back to src/a.c.
    read("src/a.c");
    ASSERT_EQ(records_of(file("src/inc/h.h")).size(), 1u);
    ASSERT_EQ(records_of(file("src/a.c")).size(), 1u);
    EXPECT_STREQ(records_of(file("src/a.c"))[0]->func->key, "in_src");
}

TEST_F(AuxInfoTest, AbsoluteCompileDirectoriesAndDriveLettersAreKept) {
    // The library listing's files are not looked up, so they need not exist.
    declarations_.fill_tail = fill_ansify_tail;
    write("lib/SYSCALLS.cX",
          "/* compiled from: c:/lib */\n"
          "/* c:/inc/io.h:12:NC */ extern int read_it (int);\n"
          "/* d:\\inc\\x.h:7:NC */ extern int other (int);\n"
          "/* sys.h:9:NC */ extern int relative (int);\n",
          listing_time);
    testing::internal::CaptureStderr();
    // keep is set and the compile command is null. No note is expected, because only a listing
    // found for a compiled source is announced.
    read("lib/SYSCALLS.c", true, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const SourceFile* io = file_at("c:/inc/io.h");
    ASSERT_NE(io, nullptr);
    // Library files are not looked up on disk, so their modification time stays zero.
    EXPECT_EQ(io->mtime, 0);
    std::vector<const DeclRecord*> records = records_of(io);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->line, 12);
    EXPECT_EQ(records[0]->is_definition, 1);  // every library record counts as a definition
    // The backslash name must be filed under the same absolute form that absolutize_name gives
    // here.
    EXPECT_EQ(records_of(file_at(absolutize_name(nullptr, "d:\\inc\\x.h"))).size(), 1u);
    // The relative name sys.h resolves against the header's absolute directory c:/lib.
    EXPECT_EQ(records_of(file_at("c:/lib/sys.h")).size(), 1u);
}

// One listing expected to be rejected, with the line number the corruption report must name.
struct CorruptCase {
    std::string listing;  // the whole listing
    int line;             // the line the message must name
};

TEST_F(AuxInfoTest, CorruptedListingsFoundAreMadeAnewAndTheirRecordsTakenBack) {
    using namespace std::string_literals;
    // good is a valid declaration line. def is a definition line without its trailer, which each
    // trailer below completes.
    const std::string good = "/* a.c:2:NC */ extern int ok (int);\n";
    const std::string def = "/* a.c:2:NF */ extern int d (int a);";
    // The cases cover a malformed header, a blank line, broken position prefixes, line numbers 0,
    // 2147483648 and a twenty-digit one, unknown flags, a bad storage word, unbalanced
    // declarators, missing spacing, a line without its final line feed, and NUL bytes.
    const CorruptCase cases[] = {
        {"/* compiled from . */\n", 1},
        {"/* compiled from: .\n", 1},
        {"/* compiled from: . \n", 1},
        {"/* compiled from: . */", 1},
        {"\n/* a.c:2:NC */ extern int ok (int);\n", 1},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int ok (int);\n\n", 3},
        {"/* compiled from: . */\n*/ a.c:2:NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int ok (int);\n"
         "/* :3:NC */ extern int f (int);\n",
         3},
        {"/* compiled from: . */\n/* a.c:2 */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c::NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2x:NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:0:NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2147483648:NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:99999999999999999999:NC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:XC */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NX */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:N */ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC*/ extern int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ inline int f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ externint f (int);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int f (int)\n"
         "/* a.c:3:NC */ extern int g (int);\n",
         2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int f int a);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NF */ extern int d (int a) /* (a) int a; */\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int (*h (int a)x) (double);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int f(int a);\n", 2},
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int ok (int);\n"
         "/* a.c:3:NC */ extern int last (int);",
         3},
        // A NUL byte would cut the record's text short (found by fuzzing).
        {"/* compiled from: . */\n/* a.c:2:NC */ extern int f (in\0t);\n"s, 2},
        {"/* compiled from: .\0 */\n/* a.c:2:NC */ extern int ok (int);\n"s, 1},
    };
    // knrify reads the comment after a definition; ansify ignores it.
    const char* trailers[] = {
        "\n",
        " /* a) int a; */\n",
        " /* (a int a; */\n",
        " /* (a)int a; */\n",
        " /* (a) *x */\n",
        " /* (a) int a;*/\n",
        " /* (a) int a; *\n",
        " /* (a) int a;\n",
    };
    std::vector<CorruptCase> all(std::begin(cases), std::end(cases));
    for (const char* trailer : trailers) all.push_back({std::string(header) + good + def + trailer, 3});
    // A listing found corrupted, or cut short (no last line feed), is made
    // anew at once (here by a driver that cannot be run), and what it filed
    // before its corrupted line is taken back.
    compile_ = build_compile_command("/nonexistent/cdrv", "");
    for (const CorruptCase& c : all) {
        SCOPED_TRACE(c.listing);
        // Writing the fresh listing first sets the times of a.c and h.h; a.cX is then overwritten
        // with the case.
        write_fresh_listing("");
        // A listing that ends within a line is cut short; any other gets the
        // driver's closing line, and is corrupted before it.
        write("a.cX", c.listing + (c.listing.ends_with('\n') ? listing_end_line : ""),
              listing_time);
        testing::internal::CaptureStderr();
        read("a.c");
        std::string errors = testing::internal::GetCapturedStderr();
        // A listing that does not end in a line feed takes the cut-short path. Any other is read,
        // and the corruption report names its line.
        if (!c.listing.ends_with('\n')) {
            EXPECT_TRUE(errors.starts_with("knrify: listing `a.cX' was cut short; it is made anew\n"))
                << errors;
        } else {
            EXPECT_TRUE(errors.starts_with("knrify: aux info file `a.cX' corrupted at line " +
                                           std::to_string(c.line) +
                                           "; it was not made by this run and is made anew\n"
                                           "knrify: compiling `a.c'\n"))
                << errors;
        }
        // Records filed before the corrupted line, such as ok, must be taken back, and no a.cX may
        // be left behind.
        EXPECT_TRUE(records_of(file("a.c")).empty());
        EXPECT_EQ(first_decl("ok"), nullptr);
        EXPECT_FALSE(fs::exists(path("a.cX")));
    }
    // The library's listing is never made: corrupted, it ends the run.
    write("a.cX", std::string(header) + "/* a.c:2:NC */ extern int f (int)\n", listing_time);
    // Read as the library listing, the same a.cX name is used. Corruption is then fatal, with
    // status 33 and a message that starts with a line feed.
    EXPECT_EXIT(read("a.c", true, true), testing::ExitedWithCode(33),
                testing::Eq("\nknrify: fatal error: aux info file `a.cX' corrupted at line 2\n"));
    declarations_.fill_tail = fill_ansify_tail;
    // ansify ignores the comment after a definition, so def with no trailer loads and both records
    // are filed.
    write_fresh_listing(good + def + "\n");
    read("a.c");
    EXPECT_EQ(records_of(file("a.c")).size(), 2u);
}

TEST_F(AuxInfoTest, FreshListingsAreReadAndNeverDeleted) {
    write_fresh_listing("/* a.c:2:NC */ extern int fresh (int);\n");
    for (bool keep : {false, true}) {
        // Whether keep is false or true, a listing found fresh is read and left in place; only a
        // listing this call made is removed.
        read("a.c", keep);
        EXPECT_TRUE(fs::exists(path("a.cX")));
    }
    EXPECT_EQ(records_of(file("a.c")).size(), 1u);
}

// A compile that failed may have left an empty listing: one found is made
// anew however fresh it is. The library listing is never made.
TEST_F(AuxInfoTest, EmptyListingsAreMadeAnewExceptTheLibraryListing) {
    write("a.c", "", source_time);
    // An empty listing found lying about is remade however new it is. Here the driver cannot run,
    // so exactly one error is counted and nothing is filed for a.c.
    write("a.cX", "", listing_time);
    compile_ = build_compile_command("no-such-driver-here", "");
    int errors = error_count();
    testing::internal::CaptureStderr();
    read("a.c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "knrify: compiling `a.c'\n"
              "knrify: installation problem, cannot exec `no-such-driver-here': No such file or "
              "directory\n");
    EXPECT_EQ(error_count(), errors + 1);
    EXPECT_EQ(file("a.c"), nullptr);

    write("lib/SYSCALLS.cX", "", listing_time);
    testing::internal::CaptureStderr();
    // An empty library listing loads silently with no error and stays on disk.
    read("lib/SYSCALLS.c", true, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error_count(), errors + 1);
    EXPECT_TRUE(fs::exists(path("lib/SYSCALLS.cX")));
}

TEST_F(AuxInfoTest, MissingLibraryListingIsOnlyWarnedAbout) {
    open_diagnostics("ansify");
    int errors = error_count();
    testing::internal::CaptureStderr();
    // A missing library listing only produces a warning note, which prints the full path, and
    // counts no error.
    read("lib/SYSCALLS.c", true, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ansify: warning: missing SYSCALLS file `" + path("lib/SYSCALLS.cX") + "'\n");
    EXPECT_EQ(error_count(), errors);
}

TEST_F(AuxInfoTest, ADriverThatCannotRunIsACountedError) {
    write("a.c", "", source_time);
    // The extra options do not appear in the failure message.
    compile_ = build_compile_command("no-such-driver-here", "-O2 -DX");
    int errors = error_count();
    testing::internal::CaptureStderr();
    read("a.c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "knrify: compiling `a.c'\n"
              "knrify: installation problem, cannot exec `no-such-driver-here': No such file or "
              "directory\n");
    EXPECT_EQ(error_count(), errors + 1);
    EXPECT_EQ(file("a.c"), nullptr);
}

TEST_F(AuxInfoTest, RealCompilerListingLoads) {
    declarations_.fill_tail = fill_ansify_tail;
    write("t.c",
          "#include <stdio.h>\n"
          "int f(int a, char *b) { return a + (b != 0); }\n"
          "int (*h(int a))(double) { return 0; }\n"
          "static int s() { return 1; }\n"
          "int g() { return foo() + s(); }\n"
          "int use(FILE *stream) { return fclose(stream); }\n",
          source_time);
    // The compiler's own listing, with the closing line cdrv adds.
    std::string command = "cd '" + dir_ + "' && cc -w -aux-info t.cX -S -o /dev/null t.c && "
                          "printf '/* end of listing */\\n' >>t.cX";
    ASSERT_EQ(system(command.c_str()), 0);
    read("t.c");

    std::vector<const DeclRecord*> records = records_of(file("t.c"));
    std::vector<std::string> texts;
    // Records are kept in descending line order, so they are reversed to compare them in source
    // order.
    for (auto r = records.rbegin(); r != records.rend(); ++r) texts.push_back((*r)->text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "extern int f (int a, char *b);",
                         "extern int (*h (int a)) (double);",
                         "static int s (void);",
                         "extern int g (void);",
                         "extern int foo (/* ??? */);",
                         "extern int use (FILE *stream);",
                     }));
    // Counting from the end of the descending list, h comes second to last with two lists and s
    // comes third to last as static.
    EXPECT_EQ(records[records.size() - 2]->formals_count, 2);
    EXPECT_EQ(records[records.size() - 3]->is_static, 1);
    // The C library's declarations come along from the header.
    const DeclRecord* fclose = first_decl("fclose");
    ASSERT_NE(fclose, nullptr);
    // Declarations from the system header are filed under an absolute file key.
    EXPECT_TRUE(fs::path(fclose->file->entry->key).is_absolute());
}

}  // namespace
