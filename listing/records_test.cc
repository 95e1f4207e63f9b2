#include "listing/records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/memory.h"
#include "listing/name_table.h"
#include "run/settings.h"

namespace {

DeclRecord* make_decl(SourceFile* file, const char* function, int line) {
    DeclRecord* record = new_decl();
    record->file = file;
    record->func = lookup_or_add(function_table, function);
    record->line = line;
    record->text = dup_string("extern int f ();");
    return record;
}

std::vector<int> lines_of(const SourceFile* file) {
    std::vector<int> lines;
    for (const DeclRecord* r = file->decls; r; r = r->next_in_file) lines.push_back(r->line);
    return lines;
}

TEST(Records, FileListsRunInDescendingLineOrder) {
    SourceFile* file = find_source_file("/records_test/order.c", 1);
    DeclRecord* first20 = make_decl(file, "f", 20);
    file_decl(make_decl(file, "f", 10));
    file_decl(make_decl(file, "g", 30));
    file_decl(first20);
    file_decl(make_decl(file, "h", 5));
    DeclRecord* second20 = make_decl(file, "i", 20);
    file_decl(second20);
    EXPECT_EQ(lines_of(file), (std::vector<int>{30, 20, 20, 10, 5}));
    // Among equal lines the record filed later stands first.
    EXPECT_EQ(file->decls->next_in_file, second20);
}

TEST(Records, FunctionChainsHoldTheLatestFirstAndFindDuplicates) {
    SourceFile* a = find_source_file("/records_test/a.c", 1);
    SourceFile* b = find_source_file("/records_test/b.c", 1);
    DeclRecord* in_a = make_decl(a, "chained", 3);
    DeclRecord* in_b = make_decl(b, "chained", 3);
    file_decl(in_a);
    file_decl(in_b);
    EXPECT_EQ(in_a->func->first_decl, in_b);
    EXPECT_EQ(in_b->next_same_func, in_a);

    DeclRecord* again = make_decl(a, "chained", 3);
    EXPECT_EQ(find_filed_decl(again), in_a);
    again->line = 4;
    EXPECT_EQ(find_filed_decl(again), nullptr);
    free_decl(again);
}

TEST(Records, StatusIsLookedUpOnceAndOnlyWhenAsked) {
    program_name = "ansify";
    working_directory = "/elsewhere";
    testing::internal::CaptureStderr();
    SourceFile* skipped = find_source_file("/records_test/missing-skipped.c", 1);
    SourceFile* missing = find_source_file("/records_test/missing.c", 0);
    SourceFile* again = find_source_file("/records_test/missing.c", 0);
    SourceFile* skipped_again = find_source_file("/records_test/missing-skipped.c", 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(skipped->mtime, 0);
    EXPECT_EQ(skipped_again, skipped);
    EXPECT_EQ(skipped_again->mtime, 0);
    EXPECT_EQ(again, missing);
    EXPECT_EQ(missing->mtime, -1);
    EXPECT_EQ(errors,
              "ansify: /records_test/missing.c: can't get status: No such file or directory\n");

    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    SourceFile* existing = find_source_file(here, 0);
    EXPECT_GT(existing->mtime, 0);
    EXPECT_EQ(existing->entry->file, existing);
}

}  // namespace
