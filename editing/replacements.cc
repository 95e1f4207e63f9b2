/*
 * Keeps the replacements in a vector sorted by offset. slot_for binary-searches the insertion
 * place, overlaps checks only the neighbours there, and add inserts; apply copies the old text
 * between the entries in order.
 */
#include "editing/replacements.h"

#include <algorithm>

size_t Replacements::slot_for(size_t offset) const {
    auto at = std::upper_bound(entries_.begin(), entries_.end(), offset,
                               [](size_t value, const Replacement& r) { return value < r.offset; });
    return at - entries_.begin();
}

bool Replacements::overlaps(const Replacement& replacement) const {
    size_t slot = slot_for(replacement.offset);
    // The entry before cuts in when it ends past the offset: with {2,2} present, {3,0} and {2,0}
    // fail because 4 > offset, while {4,0} fits.
    if (slot > 0 && entries_[slot - 1].end() > replacement.offset) return true;
    // The entry after is hit when this one ends past its start: {0,2} ends at 2 and fits before
    // {2,2}.
    return slot < entries_.size() && replacement.end() > entries_[slot].offset;
}

bool Replacements::add(Replacement replacement) {
    if (overlaps(replacement)) return false;
    end_ = std::max(end_, replacement.end());
    entries_.insert(entries_.begin() + slot_for(replacement.offset), std::move(replacement));
    return true;
}

bool Replacements::merge(Replacements&& other) {
    bool all = true;
    // add comes first in the expression, so every replacement is tried even after one has failed.
    for (Replacement& replacement : other.entries_) all = add(std::move(replacement)) && all;
    other.clear();
    return all;
}

void Replacements::clear() {
    entries_.clear();
    end_ = 0;
}

std::string Replacements::apply(std::string_view text) const {
    std::string result;
    size_t growth = 0;
    for (const Replacement& r : entries_) growth += r.text.size();
    result.reserve(text.size() + growth);
    size_t copied = 0;
    for (const Replacement& r : entries_) {
        // Sorted entries that never overlap keep copied at or before r.offset.
        result.append(text.substr(copied, r.offset - copied));
        result.append(r.text);
        copied = r.end();
    }
    result.append(text.substr(copied));
    return result;
}
