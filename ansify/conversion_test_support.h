// For unit tests of ansify's conversions: records made by hand for the text
// a LoadedText holds, and a conversion run that captures its messages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editing/edit_test_support.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/memory.h"

// The files and functions the records of the conversion tests name.
inline Declarations& test_declarations() {
    static Declarations declarations;
    return declarations;
}

// A record of function name in file at line with the given prototype text
// and parameter-list texts (leftmost first). Not filed in any chain.
inline DeclRecord* make_record(const char* file, const std::string& name, int line,
                               const std::string& text,
                               const std::vector<std::string>& formals = {}) {
    Declarations& declarations = test_declarations();
    DeclRecord* r = new DeclRecord{};
    r->file = find_source_file(declarations, file, true);
    r->func = lookup_or_add(declarations.functions, name.c_str());
    r->line = line;
    r->text = dup_string(text.c_str());
    r->formals_count = static_cast<int>(formals.size());
    FormalsList** tail = &r->formals;
    for (const std::string& f : formals) {
        *tail = new FormalsList{nullptr, dup_string(f.c_str())};
        tail = &(*tail)->next;
    }
    return r;
}

// The first position of line in the loaded text, as the driver finds it.
inline const char* start_of_line(const LoadedText& loaded, int line) {
    const EditedFile& file = loaded.file;
    const char* p = file.clean_begin;
    for (int n = 1; n < line; n++)
        p = static_cast<const char*>(memchr(p, '\n', file.clean_end - p)) + 1;
    return p;
}

// What a conversion made of the loaded text and what it printed.
struct Converted {
    std::string text;
    std::string errors;
};

// Runs convert and takes the text the completed conversions left.
template <typename Convert>
Converted run_on(const LoadedText& loaded, Convert&& convert) {
    testing::internal::CaptureStderr();
    convert();
    // The edit pass says the warnings of the conversions that stand.
    for (const auto& w : loaded.file.conversion_warnings)
        warning_at(loaded.file.shown_name, w.line, "%s", w.text.c_str());
    std::string errors = testing::internal::GetCapturedStderr();
    return {loaded.output(), errors};
}
