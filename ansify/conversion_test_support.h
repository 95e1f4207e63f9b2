// For unit tests of ansify's conversions: records made by hand for the text
// a LoadedText holds, and a conversion run that captures its messages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editing/edit_test_support.h"
#include "support/memory.h"
#include "listing/name_table.h"
#include "listing/records.h"

// A record of function name in file at line with the given prototype text
// and parameter-list texts (leftmost first). Not filed in any chain.
inline DeclRecord* make_record(const char* file, const std::string& name, int line,
                               const std::string& text,
                               const std::vector<std::string>& formals = {}) {
    DeclRecord* r = new_decl();
    r->file = find_source_file(file, 1);
    r->func = lookup_or_add(function_table, name.c_str());
    r->line = line;
    r->text = dup_string(text.c_str());
    r->formals_count = static_cast<int>(formals.size());
    FormalsList** tail = &r->formals;
    for (const std::string& f : formals) {
        *tail = static_cast<FormalsList*>(alloc_or_exit(sizeof(FormalsList)));
        **tail = {nullptr, dup_string(f.c_str())};
        tail = &(*tail)->next;
    }
    return r;
}

// The first position of line in the loaded text, as the driver finds it.
inline const char* start_of_line(int line) {
    const char* p = clean_begin;
    for (int n = 1; n < line; n++) p = static_cast<const char*>(memchr(p, '\n', clean_end - p)) + 1;
    return p;
}

// What a conversion made of the loaded text and what it printed: runs
// convert, then copies the rest of the text.
struct Converted {
    std::string text;
    std::string errors;
};

template <typename Convert>
Converted run_on(const LoadedText& loaded, Convert&& convert) {
    testing::internal::CaptureStderr();
    convert();
    std::string errors = testing::internal::GetCapturedStderr();
    emit_through(clean_end - 1);
    return {loaded.output(), errors};
}
