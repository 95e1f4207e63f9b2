/*
 * Checks records.cc. All the tests share one Declarations table and so use different file names
 * under /records_test/. make_decl sets the file, func and line that file_decl needs, and lines_of
 * reads a file's list from its head. The status test shows that stat happens only when a record is
 * first created and only without skip_status. It also shows that a missing file is a note while
 * other stat failures count as errors.
 */
#include "listing/records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "listing/name_table.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"

namespace {

// The tables of this file's tests.
Declarations declarations;

DeclRecord* make_decl(SourceFile* file, const char* function, int line) {
    // Braces zero every field that the test does not set.
    DeclRecord* record = new DeclRecord{};
    record->file = file;
    record->func = lookup_or_add(declarations.functions, function);
    record->line = line;
    // The text is never inspected; it only gives the record a declaration.
    record->text = dup_string("extern int f ();");
    return record;
}

std::vector<int> lines_of(const SourceFile* file) {
    std::vector<int> lines;
    for (const DeclRecord* r = file->decls; r; r = r->next_in_file) lines.push_back(r->line);
    return lines;
}

TEST(Records, FileListsRunInDescendingLineOrder) {
    SourceFile* file = find_source_file(declarations, "/records_test/order.c", true);
    DeclRecord* first20 = make_decl(file, "f", 20);
    file_decl(make_decl(file, "f", 10));
    file_decl(make_decl(file, "g", 30));
    // first20 is filed before second20, which is what lets the order among equal lines be checked.
    file_decl(first20);
    file_decl(make_decl(file, "h", 5));
    DeclRecord* second20 = make_decl(file, "i", 20);
    file_decl(second20);
    // Filed as 10, 30, 20, 5, 20, the lines still read from high to low.
    EXPECT_EQ(lines_of(file), (std::vector<int>{30, 20, 20, 10, 5}));
    // Among equal lines the record filed later stands first.
    EXPECT_EQ(file->decls->next_in_file, second20);
}

TEST(Records, FunctionChainsHoldTheLatestFirstAndFindDuplicates) {
    SourceFile* a = find_source_file(declarations, "/records_test/a.c", true);
    SourceFile* b = find_source_file(declarations, "/records_test/b.c", true);
    DeclRecord* in_a = make_decl(a, "chained", 3);
    DeclRecord* in_b = make_decl(b, "chained", 3);
    file_decl(in_a);
    file_decl(in_b);
    // The head of a function's chain is its latest record.
    EXPECT_EQ(in_a->func->first_decl, in_b);
    EXPECT_EQ(in_b->next_same_func, in_a);

    DeclRecord* again = make_decl(a, "chained", 3);
    // again is not filed, but it matches in_a's function, file and line. in_b sits in b.c's index,
    // which is not searched.
    EXPECT_EQ(find_filed_decl(again), in_a);
    again->line = 4;
    EXPECT_EQ(find_filed_decl(again), nullptr);
    // Never filed, so it can be freed without unlinking.
    delete again;
}

TEST(Records, StatusIsLookedUpOnceAndOnlyWhenAsked) {
    // As the expected output shows, messages then start with "ansify: " and the absolute names
    // appear in full.
    open_diagnostics("ansify");
    set_working_directory("/elsewhere");
    int errors_before = error_count();
    testing::internal::CaptureStderr();
    SourceFile* skipped = find_source_file(declarations, "/records_test/missing-skipped.c", true);
    SourceFile* missing = find_source_file(declarations, "/records_test/missing.c", false);
    SourceFile* again = find_source_file(declarations, "/records_test/missing.c", false);
    SourceFile* skipped_again =
        find_source_file(declarations, "/records_test/missing-skipped.c", false);
    std::string errors = testing::internal::GetCapturedStderr();
    // Created with skip_status, so no stat was made, and the later call without it does not make
    // one either.
    EXPECT_EQ(skipped->mtime, 0);
    EXPECT_EQ(skipped_again, skipped);
    EXPECT_EQ(skipped_again->mtime, 0);
    EXPECT_EQ(again, missing);
    EXPECT_EQ(missing->mtime, -1);
    // Only missing.c reports, and only once, on the first of its two lookups.
    EXPECT_EQ(errors,
              "ansify: /records_test/missing.c: can't get status: No such file or directory\n");
    // A file that is gone only makes the listings that name it stale; any
    // other failure spoils the run.
    EXPECT_EQ(error_count(), errors_before);
    testing::internal::CaptureStderr();
    // /proc/self/status is a file, so stat under it fails with "Not a directory" and not ENOENT,
    // which counts as an error.
    SourceFile* unreadable = find_source_file(declarations, "/proc/self/status/x.c", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ansify: /proc/self/status/x.c: can't get status: Not a directory\n");
    EXPECT_EQ(unreadable->mtime, -1);
    EXPECT_EQ(error_count(), errors_before + 1);

    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The working directory exists, so its time is set and positive. The entry's value points back
    // to the record.
    SourceFile* existing = find_source_file(declarations, here, false);
    EXPECT_GT(existing->mtime, 0);
    EXPECT_EQ(existing->entry->file, existing);
}

}  // namespace
