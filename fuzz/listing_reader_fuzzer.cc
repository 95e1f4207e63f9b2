// Fuzzes the listing reader. The first byte chooses the program whose records
// are filled (bit 0: knrify) and whether the listing is read as a source's
// listing (bit 1) or as the library-prototype listing; the rest is the
// listing. The records filed must be sound: in descending line order per
// file, each text a whole "extern ...;" or "static ...;" prototype.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ansify/record_tail.h"
#include "fuzz/fuzz_support.h"
#include "knrify/record_tail.h"
#include "listing/aux_info.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace {

std::string source_name;  // the absolute name of the source the listing is of

void check_records(NameEntry* entry) {
    for (const DeclRecord* record = entry->file->decls; record; record = record->next_in_file) {
        check(record->line >= 1, "a record before the first line");
        const DeclRecord* next = record->next_in_file;
        check(!next || next->line <= record->line, "records out of line order");
        std::string_view text = record->text;
        check(text.size() > 7 && (text.starts_with("extern ") || text.starts_with("static ")) &&
                  text.ends_with(";"),
              "a record text that is no whole prototype");
        check(record->func && record->func->key[0] != '\0', "a record without a function name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    open_diagnostics("listing_reader_fuzzer");
    std::string directory = enter_scratch_directory();
    set_working_directory(get_working_dir());
    source_name = directory + "/f.c";
    // Older than every listing written later, so that no listing is stale.
    write_file("f.c", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool knrify = data[0] & 1;
    bool of_source = data[0] & 2;
    write_file("f.cX", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    Declarations declarations;
    declarations.fill_tail = knrify ? fill_knrify_tail : fill_ansify_tail;
    // A listing that names a file newer than itself is made anew: with a
    // driver that does not exist, that fails at once and is reported.
    static const CompileCommand compile = build_compile_command("/nonexistent/cdrv", "");
    try {
        read_aux_info(declarations, source_name.c_str(), of_source ? &compile : nullptr, true);
    } catch (const FatalExit&) {
        return 0;
    }
    visit_entries(declarations.files, check_records);
    return 0;
}
