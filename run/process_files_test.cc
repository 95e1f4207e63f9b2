#include "run/process_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/memory.h"
#include "listing/name_table.h"
#include "listing/records.h"

namespace {

TEST(ReverseFileRecords, TurnsTheReadingOrderIntoLineOrder) {
    SourceFile* file = find_source_file("/process_files_test/a.c", 1);
    std::vector<DeclRecord*> filed;
    for (int line : {10, 30, 20, 20}) {
        DeclRecord* record = new_decl();
        record->file = file;
        record->func = lookup_or_add(function_table, "reversed");
        record->line = line;
        record->text = dup_string("extern int reversed ();");
        file_decl(record);
        filed.push_back(record);
    }
    reverse_file_records(file->entry);
    std::vector<DeclRecord*> order;
    for (DeclRecord* r = file->decls; r; r = r->next_in_file) order.push_back(r);
    // Equal lines: the record filed first comes first.
    EXPECT_EQ(order, (std::vector<DeclRecord*>{filed[0], filed[2], filed[3], filed[1]}));

    SourceFile* empty = find_source_file("/process_files_test/empty.c", 1);
    reverse_file_records(empty->entry);
    EXPECT_EQ(empty->decls, nullptr);
}

}  // namespace
