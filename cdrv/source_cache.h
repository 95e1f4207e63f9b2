// The source files an aux-info listing names, as the listing repair sees
// them: each one read and cleaned once, with its lines indexed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The clean copy of one source file (comments, literals and directives
// blanked, every newline kept) and where its lines begin.
struct CleanSource {
    std::string clean;
    std::vector<size_t> line_starts;  // offset of the first character of line 1, 2, ...

    // Offset of the first character of line (1-based), or npos when the file
    // has no such line.
    size_t line_start(long line) const;

    // Offset of the newline that ends the line starting at offset, or the
    // file's size when the last line has none.
    size_t line_end(size_t offset) const;

    // The 1-based number of the line holding the character at offset.
    long line_of(size_t offset) const;
};

// The clean copy of text, or null when the text ends inside a comment or a
// literal and so cannot be cleaned consistently.
std::unique_ptr<CleanSource> clean_source_of(std::string text);

// Source files by the name the compiler gave them in a listing (relative to
// the current directory or absolute).
class SourceCache {
   public:
    // The named file's clean copy, read and cleaned on first use; null when
    // the file does not exist, cannot be read or cannot be cleaned, which is
    // remembered too. A file that exists but cannot be read is reported as
    // an error once.
    const CleanSource* find(const std::string& name);

    // True when a file that exists could not be read: the listing cannot be
    // mended with certainty.
    bool read_failed() const { return read_failed_; }

   private:
    std::unordered_map<std::string, std::unique_ptr<CleanSource>> files_;
    bool read_failed_ = false;
};
