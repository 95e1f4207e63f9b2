#include "run/edit_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ansify/ansify_program.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "knrify/knrify_program.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/process_files.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_all(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// What a test conversion saw of one record.
struct Seen {
    int line;
    std::string line_text;
    bool first_definition;
};
std::vector<Seen> seen;

// A converter for the tests: replaces every "old" of its record's line by
// "new", and gives up after doing so when the line holds a '!'. Every file
// with a record needs conversion.
class ReplaceOld : public RecordConverter {
public:
    bool needs_conversion(const SourceFile& file) const override { return file.decls; }

    void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                        bool first_definition) override {
        const char* end = static_cast<const char*>(
            memchr(line_start, '\n', file.clean_end + 1 - line_start));
        seen.push_back({record->line, std::string(line_start, end), first_definition});
        run_conversion(file, "test conversion of `%s' not converted\n", record->func->key, [&] {
            for (const char* p = line_start; p + 3 <= end; p++)
                if (memcmp(p, "old", 3) == 0) file.replace(p, p + 3, "new");
            if (memchr(line_start, '!', end - line_start)) file.give_up_confused(end - 1);
            return true;
        });
    }
};

ReplaceOld replace_old;
Declarations declarations;

class EditFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "edit.XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = fs::canonical(pattern).string();
        // Others may enter, for the tests that run as another user.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        open_diagnostics("prog");
        set_working_directory(strdup(dir_.c_str()));
        set_quiet(false);
        set_quiet_option(false);
        settings_ = {false, false, {working_directory()}, {}};
        converter_ = &replace_old;
        seen.clear();
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the file and files an old-style record at each line: a
    // definition where the line starts with "def", else a declaration.
    NameEntry* source(const std::string& name, const std::string& content,
                      const std::vector<int>& lines) {
        std::string full = path(name);
        fs::create_directories(fs::path(full).parent_path());
        write_all(full, content);
        return records(name, lines);
    }

    // Files an old-style record of the named file at each line, as source does.
    NameEntry* records(const std::string& name, const std::vector<int>& lines) {
        SourceFile* file = find_source_file(declarations, path(name).c_str(), true);
        for (int line : lines) {
            DeclRecord* r = new DeclRecord{};
            r->file = file;
            r->func = lookup_or_add(declarations.functions, ("fn" + std::to_string(line)).c_str());
            r->line = line;
            r->text = strdup("extern int f ();");
            r->is_definition = true;
            file_decl(r);
        }
        // The driver puts the records in line order before editing.
        reverse_file_records(file->entry);
        return file->entry;
    }

    // Edits the file and returns what was printed.
    std::string edit(NameEntry* entry) {
        testing::internal::CaptureStderr();
        edit_source_file(entry->file, settings_, *converter_);
        return testing::internal::GetCapturedStderr();
    }

    // The temporary files left in the directory of name.
    std::vector<std::string> leftovers(const std::string& name) const {
        std::vector<std::string> found;
        fs::path file(path(name));
        std::string hidden = ".";
        hidden += file.filename().string();
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().starts_with(hidden))
                found.push_back(e.path().string());
        return found;
    }

    std::string dir_;
    EditSettings settings_;
    RecordConverter* converter_;
};

const char text[] =
    "int old;\n"            // 1: converted
    "x = old; !\n"          // 2: gives up: stays
    "/* old */ old\n"       // 3: only the code is converted
    "#define old old\n"     // 4: no record
    "old(a); /* no end";    // 5: converted; no final newline, open comment

TEST_F(EditFile, ConversionsAreExactOrRefused) {
    NameEntry* entry = source("a.c", text, {1, 2, 3, 5});
    struct stat before;
    ASSERT_EQ(stat(path("a.c").c_str(), &before), 0);
    EXPECT_EQ(edit(entry),
              "prog: converting file `a.c'\n"
              "a.c:2: warning: source too confusing\n"
              "prog: test conversion of `fn2' not converted\n");
    EXPECT_EQ(read_all(path("a.c")),
              "int new;\nx = old; !\n/* old */ new\n#define old old\nnew(a); /* no end");
    EXPECT_EQ(read_all(path("a.sav")), text);
    struct stat saved;
    ASSERT_EQ(stat(path("a.sav").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_ino, before.st_ino);  // the old file itself, under a second name
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].line_text, "int old;");
    EXPECT_TRUE(seen[0].first_definition);
    EXPECT_FALSE(seen[1].first_definition);
    EXPECT_EQ(seen[3].line_text, "old(a);          ");  // the clean copy's line
    EXPECT_TRUE(leftovers("a.c").empty());
}

TEST_F(EditFile, UnchangedTextIsNotRewritten) {
    // ansify with its own conversions, which refuse the record: its listed
    // text has no parameter list to put in the header.
    AnsifyProgram ansify;
    converter_ = &ansify;
    const std::string content = "int f(a)\r\nint a;\r\n{ return \"\\\"\"; }\n\n#if 0\n";
    // The definition is listed at the line of its parameter declaration.
    NameEntry* entry = source("same.c", content, {2});
    ASSERT_EQ(chmod(path("same.c").c_str(), 0640), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path("same.c").c_str(), &before), 0);
    // Nothing changes: the file is not announced, its refusal is said.
    EXPECT_EQ(edit(entry),
              "same.c:1: warning: source too confusing\n"
              "prog: definition of function `fn2' not converted\n");
    ASSERT_EQ(stat(path("same.c").c_str(), &after), 0);
    EXPECT_EQ(read_all(path("same.c")), content);
    // Not rewritten, so make sees nothing new, and nothing to save.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(path("same.sav")));
}

// The warning that the text of file before the run went to a numbered copy.
std::string kept_warning(const char* file, const char* save, const char* numbered) {
    return std::string("prog: warning: file `") + file + "' already saved in `" + save +
           "'; its text before this run is kept in `" + numbered + "'\n";
}

TEST_F(EditFile, SaveCopyRules) {
    write_all(path("b.sav"), "older");
    NameEntry* entry = source("b.c", "old\n", {1});
    EXPECT_EQ(edit(entry),
              "prog: converting file `b.c'\n" +
              kept_warning("b.c", "b.sav", "b.sav.~1~"));
    EXPECT_EQ(read_all(path("b.sav")), "older");
    EXPECT_EQ(read_all(path("b.sav.~1~")), "old\n");
    EXPECT_EQ(read_all(path("b.c")), "new\n");

    // The text before a run gets the first free number; a text kept
    // already gets no second copy.
    write_all(path("d.sav"), "older");
    write_all(path("d.sav.~1~"), "older still");
    write_all(path("d.sav.~2~"), "oldest");
    entry = source("d.c", "old\n", {1});
    EXPECT_EQ(edit(entry),
              "prog: converting file `d.c'\n" +
              kept_warning("d.c", "d.sav", "d.sav.~3~"));
    EXPECT_EQ(read_all(path("d.sav.~3~")), "old\n");
    write_all(path("e.sav"), "older");
    write_all(path("e.sav.~1~"), "old\n");
    entry = source("e.c", "old\n", {1});
    EXPECT_EQ(edit(entry),
              "prog: converting file `e.c'\n"
              "prog: warning: file `e.c' already saved in `e.sav.~1~'\n");
    EXPECT_FALSE(fs::exists(path("e.sav.~2~")));

    // The header has a save name of its own.
    entry = source("b.h", "old\n", {1});
    EXPECT_EQ(edit(entry), "prog: converting file `b.h'\n");
    EXPECT_EQ(read_all(path("b.h")), "new\n");
    EXPECT_EQ(read_all(path("b.h.sav")), "old\n");
    EXPECT_EQ(read_all(path("b.sav")), "older");

    // -q keeps back the warning about a save copy of the same text, but
    // not the one that says where a text went.
    write_all(path("q.h.sav"), "old\n");
    set_quiet_option(true);
    entry = source("q.h", "old\n", {1});
    EXPECT_EQ(edit(entry), "prog: converting file `q.h'\n");
    EXPECT_EQ(read_all(path("q.h")), "new\n");
    EXPECT_EQ(read_all(path("q.h.sav")), "old\n");
    write_all(path("r.h.sav"), "older");
    entry = source("r.h", "old\n", {1});
    EXPECT_EQ(edit(entry),
              "prog: converting file `r.h'\n" +
              kept_warning("r.h", "r.h.sav", "r.h.sav.~1~"));
    EXPECT_EQ(read_all(path("r.h.sav.~1~")), "old\n");

    set_quiet_option(false);
    settings_.nosave = true;
    entry = source("c.c", "old\n", {1});
    EXPECT_EQ(edit(entry), "prog: converting file `c.c'\n");
    EXPECT_EQ(read_all(path("c.c")), "new\n");
    EXPECT_FALSE(fs::exists(path("c.sav")));
}

TEST_F(EditFile, NoChangeOnlyTells) {
    settings_.nochange = true;
    NameEntry* entry = source("n.c", "old\nold!\n", {1, 2});
    struct stat before, after;
    ASSERT_EQ(stat(path("n.c").c_str(), &before), 0);
    EXPECT_EQ(edit(entry),
              "prog: would convert file `n.c'\n"
              "n.c:2: warning: source too confusing\n"
              "prog: test conversion of `fn2' not converted\n");
    ASSERT_EQ(stat(path("n.c").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_all(path("n.c")), "old\nold!\n");
    EXPECT_FALSE(fs::exists(path("n.sav")));
}

TEST_F(EditFile, FilesThatMayNotBeConverted) {
    settings_.excludes = {"skip.c"};
    NameEntry* outside = source("sub/o.c", "old\n", {1});
    NameEntry* excluded = source("skip.c", "old\n", {1});
    NameEntry* nothing = source("p.c", "old\n", {});
    // Each says why, and what would include it.
    EXPECT_EQ(edit(outside),
              "prog: `sub/o.c' not converted: outside the directories of the run; -d sub would "
              "include it\n");
    EXPECT_EQ(edit(excluded), "prog: `skip.c' not converted: excluded by -x skip.c\n");
    EXPECT_EQ(edit(nothing), "");
    set_quiet_option(true);
    EXPECT_EQ(edit(outside), "");
    set_quiet_option(false);
    EXPECT_EQ(read_all(path("sub/o.c")), "old\n");
    EXPECT_EQ(read_all(path("skip.c")), "old\n");

    // knrify is silent about system headers; ansify is not.
    std::string header = std::string(system_include_dirs[0]) + "/edit_test.h";
    SourceFile* system = find_source_file(declarations, header.c_str(), true);
    DeclRecord* r = new DeclRecord{};
    r->file = system;
    r->func = lookup_or_add(declarations.functions, "sys");
    r->line = 1;
    r->is_prototyped = true;
    r->is_definition = true;
    file_decl(r);
    KnrifyProgram knrify;
    AnsifyProgram ansify;
    converter_ = &knrify;
    EXPECT_EQ(edit(system->entry), "");
    converter_ = &ansify;
    r->is_prototyped = false;
    EXPECT_EQ(edit(system->entry), "prog: `" + header +
                                       "' not converted: outside the directories of the run; "
                                       "-d " + system_include_dirs[0] + " would include it\n");
}

TEST_F(EditFile, UnreadableFilesStayAsTheyAre) {
    NameEntry* missing = source("gone.c", "", {1});
    ASSERT_EQ(unlink(path("gone.c").c_str()), 0);
    EXPECT_EQ(edit(missing),
              "prog: can't get status for file `gone.c': No such file or directory\n");

    // A directory has a status, but is no file to convert.
    ASSERT_TRUE(fs::create_directory(path("dir.c")));
    NameEntry* directory = records("dir.c", {1});
    EXPECT_EQ(edit(directory), "prog: `dir.c' is not a regular file; not converted\n");
    EXPECT_TRUE(fs::is_directory(path("dir.c")));
}

TEST_F(EditFile, LinksStayLinksAndOtherFilesAreLeftAlone) {
    // A symbolic link: the file it points to is converted, the save copy
    // holds the old bytes, and the link stays a link.
    NameEntry* target = source("real/t.c", "old\n", {});
    (void)target;
    ASSERT_EQ(symlink(path("real/t.c").c_str(), path("l.c").c_str()), 0);
    NameEntry* link = records("l.c", {1});
    EXPECT_EQ(edit(link), "prog: converting file `l.c'\n");
    EXPECT_TRUE(fs::is_symlink(path("l.c")));
    EXPECT_EQ(read_all(path("real/t.c")), "new\n");
    EXPECT_FALSE(fs::is_symlink(path("l.sav")));
    EXPECT_EQ(read_all(path("l.sav")), "old\n");

    // A FIFO is refused before anything reads it.
    ASSERT_EQ(mkfifo(path("f.c").c_str(), 0644), 0);
    NameEntry* fifo = records("f.c", {1});
    EXPECT_EQ(edit(fifo), "prog: `f.c' is not a regular file; not converted\n");

    // A grammar that "#line" directives name is never edited.
    NameEntry* grammar = source("gram.y", "old\n", {1});
    EXPECT_EQ(edit(grammar),
              "prog: warning: `gram.y' is not a C source or header; its declarations are left "
              "as they are\n");
    EXPECT_EQ(read_all(path("gram.y")), "old\n");
}

TEST_F(EditFile, AFileChangedMeanwhileIsLeftAlone) {
    // The converter changes the file behind the editor's back, as another
    // program would between the read and the rename.
    class Meddler : public ReplaceOld {
    public:
        std::string victim;
        void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                            bool first_definition) override {
            write_all(victim, "other program\n");
            ReplaceOld::convert_record(file, record, line_start, first_definition);
        }
    } meddler;
    meddler.victim = path("m.c");
    converter_ = &meddler;
    settings_.nosave = true;
    int errors_before = error_count();
    NameEntry* entry = source("m.c", "old\n", {1});
    EXPECT_EQ(edit(entry),
              "prog: converting file `m.c'\n"
              "prog: file `m.c' was changed by another program while it was converted; it is "
              "left as it is\n");
    EXPECT_EQ(read_all(path("m.c")), "other program\n");
    EXPECT_EQ(error_count(), errors_before + 1);
    EXPECT_TRUE(leftovers("m.c").empty());
}

TEST_F(EditFile, RecordBeyondTheTextEndsTheWalk) {
    NameEntry* entry = source("short.c", "old\nold\n", {1, 3, 4});
    EXPECT_EQ(edit(entry),
              "prog: converting file `short.c'\n"
              "short.c:3: warning: source too confusing\n");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(read_all(path("short.c")), "new\nold\n");
}

TEST_F(EditFile, EmptyFile) {
    NameEntry* entry = source("empty.c", "", {1});
    EXPECT_EQ(edit(entry), "empty.c:1: warning: source too confusing\n");
    EXPECT_EQ(read_all(path("empty.c")), "");
    // Nothing changed: not rewritten, nothing saved.
    EXPECT_FALSE(fs::exists(path("empty.sav")));
}

// Runs the edit in a child process prepared by setup; returns what it
// printed and how it ended (exit status, or 128 + signal).
std::pair<std::string, int> edit_in_child(NameEntry* entry, const EditSettings& settings,
                                          const std::string& errors_file,
                                          const std::function<void()>& setup) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0) _exit(90);
        setup();
        edit_source_file(entry->file, settings, replace_old);
        _exit(error_count() ? 33 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {"waitpid failed", -1};
    }
    int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string errors = read_all(errors_file);
    unlink(errors_file.c_str());
    return {errors, result};
}

TEST_F(EditFile, UnwritableDirectoryLeavesTheFileAlone) {
    // Root writes anywhere: the child gives up its rights first.
    if (geteuid() == 0) {
        pid_t probe = fork();
        if (probe == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(probe, &status, 0), probe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "running as root and unable to become another user";
    }
    auto drop_rights = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(91);
    };
    NameEntry* entry = source("ro/a.c", text, {1});
    settings_.directories.push_back(strdup(path("ro").c_str()));
    ASSERT_EQ(chmod(path("ro/a.c").c_str(), 0644), 0);
    // The user's own file, in a directory the user may not write.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path("ro/a.c").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path("ro").c_str(), 0555), 0);

    auto [errors, status] = edit_in_child(entry, settings_, path("errors"), drop_rights);
    EXPECT_EQ(status, 33);
    EXPECT_EQ(errors,
              "prog: converting file `ro/a.c'\n"
              "prog: can't link file `ro/a.c' to `ro/a.sav': Permission denied\n");

    settings_.nosave = true;
    std::tie(errors, status) = edit_in_child(entry, settings_, path("errors"), drop_rights);
    EXPECT_EQ(status, 33);
    EXPECT_EQ(errors,
              "prog: converting file `ro/a.c'\n"
              "prog: can't create/open output file `ro/a.c': Permission denied\n");
    EXPECT_EQ(read_all(path("ro/a.c")), text);
    EXPECT_TRUE(leftovers("ro/a.c").empty());
    ASSERT_EQ(chmod(path("ro").c_str(), 0755), 0);
}

// A file size limit stands in for a full disk: writing the new text fails
// part way.
void limit_file_size(bool survive) {
    if (survive) signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(92);
}

TEST_F(EditFile, FullDiskLeavesTheFileAlone) {
    std::string big;
    for (int i = 0; i < 300; i++) big += "int old;\n";
    for (int nosave : {0, 1}) {
        settings_.nosave = nosave;
        std::string name = nosave ? "full_nosave.c" : "full.c";
        NameEntry* entry = source(name, big, {1});
        auto [errors, status] =
            edit_in_child(entry, settings_, path("errors"), [] { limit_file_size(true); });
        EXPECT_EQ(status, 33);
        EXPECT_EQ(errors, "prog: converting file `" + name + "'\nprog: error writing file `" +
                              name + "': File too large\n");
        EXPECT_EQ(read_all(path(name)), big);
        EXPECT_TRUE(leftovers(name).empty());
    }
}

TEST_F(EditFile, KillDuringTheRewriteLeavesTheFileAlone) {
    std::string big;
    for (int i = 0; i < 300; i++) big += "int old;\n";
    settings_.nosave = true;
    NameEntry* entry = source("killed.c", big, {1});
    auto [errors, status] =
        edit_in_child(entry, settings_, path("errors"), [] { limit_file_size(false); });
    EXPECT_EQ(status, 128 + SIGXFSZ);
    EXPECT_EQ(read_all(path("killed.c")), big);
}

}  // namespace
