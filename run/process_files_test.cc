/*
 * Checks that reverse_file_records turns the list that filing builds into ascending line order,
 * and that it leaves a file with no records with an empty list.
 */
#include "run/process_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "listing/name_table.h"
#include "listing/records.h"
#include "support/memory.h"

namespace {

TEST(ReverseFileRecords, TurnsTheReadingOrderIntoLineOrder) {
    static Declarations declarations;
    SourceFile* file = find_source_file(declarations, "/process_files_test/a.c", true);
    std::vector<DeclRecord*> filed;
    for (int line : {10, 30, 20, 20}) {
        DeclRecord* record = new DeclRecord{};
        record->file = file;
        record->func = lookup_or_add(declarations.functions, "reversed");
        record->line = line;
        record->text = dup_string("extern int reversed ();");
        // file_decl links the record into its file's list, which the reversal then reorders.
        file_decl(record);
        filed.push_back(record);
    }
    reverse_file_records(file->entry);
    std::vector<DeclRecord*> order;
    for (DeclRecord* r = file->decls; r; r = r->next_in_file) order.push_back(r);
    // Equal lines: the record filed first comes first.
    EXPECT_EQ(order, (std::vector<DeclRecord*>{filed[0], filed[2], filed[3], filed[1]}));

    SourceFile* empty = find_source_file(declarations, "/process_files_test/empty.c", true);
    // A null head reverses to null.
    reverse_file_records(empty->entry);
    EXPECT_EQ(empty->decls, nullptr);
}

}  // namespace
