// The edits of a file as data: each replaces a stretch of the old text with
// a new text. Conversions add them; the new text is made once, at the end,
// from the old text and the list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Replacement {
    size_t offset;  // of the first byte replaced
    size_t length;  // bytes replaced; 0 inserts text before offset
    std::string text;

    size_t end() const { return offset + length; }
};

// Replacements that never overlap, in the order of their offsets; those at
// the same offset in the order they were added.
class Replacements {
public:
    // True when replacement cannot join the list: it would cover or cut
    // into a stretch another one replaces, or insert where another begins a
    // replacement it was added before.
    bool overlaps(const Replacement& replacement) const;

    // Adds replacement; false, leaving the list as it was, when it overlaps.
    bool add(Replacement replacement);

    // Moves every replacement of other into this list; false (after adding
    // those that fit) when one overlaps.
    bool merge(Replacements&& other);

    // The largest end of a replacement, or 0 when there is none.
    size_t end() const { return end_; }

    bool empty() const { return entries_.empty(); }
    void clear();
    const std::vector<Replacement>& entries() const { return entries_; }

    // The text with every replacement applied.
    std::string apply(std::string_view text) const;

private:
    // Where a replacement at offset goes: behind every one at or before it.
    size_t slot_for(size_t offset) const;

    std::vector<Replacement> entries_;
    size_t end_ = 0;
};
