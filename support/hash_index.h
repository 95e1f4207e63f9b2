// An open-addressing index from 64-bit hashes to items, for tables that grow
// to millions of entries: one array of small slots probed in sequence, where
// a node-based map would allocate and chase a pointer per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class HashIndex {
public:
    // The item stored under hash for which same(item) holds, or null.
    template <typename Same>
    T* find(uint64_t hash, Same same) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.item) return nullptr;
            if (slot.hash == hash && same(slot.item)) return slot.item;
        }
    }

    // Stores item under hash; the caller has made sure it is not there yet.
    void insert(uint64_t hash, T* item) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        place(hash, item);
        count_++;
    }

private:
    struct Slot {
        uint64_t hash;
        T* item;  // null: empty slot
    };

    void place(uint64_t hash, T* item) {
        size_t i = hash & mask_;
        while (slots_[i].item) i = (i + 1) & mask_;
        slots_[i] = {hash, item};
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, nullptr});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.item) place(slot.hash, slot.item);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// Spreads the bits of a value over the whole word, so that the low bits the
// index probes with depend on all of them.
inline uint64_t mix_hash(uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}
