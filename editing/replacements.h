// The edits of a file as data: each replaces a stretch of the old text with
// a new text. Conversions add them; the new text is made once, at the end,
// from the old text and the list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct DeclRecord;

// What the conversion that made an edit did, for the run's summary:
// return_type is the int an author left implicit, written alone.
enum class EditKind { other, definition, declaration, insertion, return_type };

struct Replacement {
    size_t offset;  // of the first byte replaced
    size_t length;  // bytes replaced; 0 inserts text before offset
    std::string text;
    // The functions the edit belongs to: it is dropped when any of them is
    // left unconverted elsewhere. Names live as long as the run's tables.
    std::vector<const char*> owners = {};
    EditKind kind = EditKind::other;
    int conversion = 0;  // the number of the conversion in its file
    // The record whose conversion made it, for --check to name; null for
    // an edit made outside the walk over the records.
    const DeclRecord* record = nullptr;

    size_t end() const { return offset + length; }

    // True when applying it to old_text changes that text.
    bool changes(std::string_view old_text) const {
        return length != text.size() || old_text.compare(offset, length, text) != 0;
    }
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

    // Drops every replacement for which drop(replacement) holds; drop may
    // change the text and owners of one it keeps, never its place.
    template <typename Predicate>
    void remove_if(Predicate drop) {
        std::vector<Replacement> kept;
        end_ = 0;
        for (Replacement& r : entries_) {
            if (drop(r)) continue;
            end_ = std::max(end_, r.end());
            kept.push_back(std::move(r));
        }
        entries_ = std::move(kept);
    }

    // The text with every replacement applied.
    std::string apply(std::string_view text) const;

private:
    // Where a replacement at offset goes: behind every one at or before it.
    size_t slot_for(size_t offset) const;

    std::vector<Replacement> entries_;
    size_t end_ = 0;
};
