#include "cdrv/source_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "common/clean_text.h"
#include "common/file_io.h"

namespace {

// The whole content of the named file, or nothing when any step fails. A
// file that cannot be read only means that its records stay as they are, so
// the failure is not reported.
std::optional<std::string> read_whole_file(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    struct stat status;
    std::optional<std::string> content;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string text(static_cast<size_t>(status.st_size), '\0');
        long got = read_fully(fd, text.data(), text.size());
        if (got == static_cast<long>(text.size())) content = std::move(text);
    }
    if (close(fd) != 0) return std::nullopt;
    return content;
}

}  // namespace

size_t CleanSource::line_start(long line) const {
    if (line < 1 || static_cast<size_t>(line) > line_starts.size()) return std::string::npos;
    return line_starts[line - 1];
}

size_t CleanSource::line_end(size_t offset) const {
    size_t end = clean.find('\n', offset);
    return end == std::string::npos ? clean.size() : end;
}

long CleanSource::line_of(size_t offset) const {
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
    if (added) {
        if (std::optional<std::string> text = read_whole_file(name))
            entry->second = clean_source_of(std::move(*text));
    }
    return entry->second.get();
}
