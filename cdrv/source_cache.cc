/*
 * Holds each source file the listing names as a cleaned copy with a table of line start offsets,
 * and reads each file at most once per cache. clean_source_of cleans the text in place through
 * build_clean_copy, then records where each line begins. line_start, line_end and line_of convert
 * between line numbers and offsets in that copy. find also keeps an entry for a failed read, so
 * later lookups of that name return null without reading again.
 */
#include "cdrv/source_cache.h"

#include <algorithm>
#include <cerrno>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "editing/clean_text.h"

size_t CleanSource::line_start(long line) const {
    // Lines are numbered from 1; zero, negative or past-the-end lines give npos.
    if (line < 1 || static_cast<size_t>(line) > line_starts.size()) return std::string::npos;
    return line_starts[line - 1];
}

size_t CleanSource::line_end(size_t offset) const {
    size_t end = clean.find('\n', offset);
    return end == std::string::npos ? clean.size() : end;
}

long CleanSource::line_of(size_t offset) const {
    // The count of starts at or before offset is the 1-based line: with starts {0, 4}, offset 3
    // gives 1 and offset 4 gives 2.
    return std::upper_bound(line_starts.begin(), line_starts.end(), offset) - line_starts.begin();
}

std::unique_ptr<CleanSource> clean_source_of(std::string text) {
    auto source = std::make_unique<CleanSource>();
    source->clean = std::move(text);
    std::string& clean = source->clean;
    if (!build_clean_copy(clean.data(), clean.data() + clean.size())) return nullptr;
    source->line_starts.push_back(0);
    for (size_t newline = clean.find('\n'); newline != std::string::npos;
         newline = clean.find('\n', newline + 1))
        if (newline + 1 < clean.size()) source->line_starts.push_back(newline + 1);
    return source;
}

const CleanSource* SourceCache::find(const std::string& name) {
    auto [entry, added] = files_.try_emplace(name);
    // An earlier lookup's result, null when that read or cleaning failed.
    if (!added) return entry->second.get();
    std::string text;
    int failure = read_whole_file(name.c_str(), &text);
    if (failure == 0) {
        entry->second = clean_source_of(std::move(text));
    } else if (failure != ENOENT) {
        // A file the listing names through a line directive need not exist,
        // and its records keep the compiler's lines; one that exists and
        // cannot be read would leave the listing half mended.
        error("can't read source file `%s': %s\n", name.c_str(), error_text(failure));
        read_failed_ = true;
    }
    return entry->second.get();
}
