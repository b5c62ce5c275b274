// The entries of a table found by a 64-bit hash of their keys: open
// addressing, one array of slots probed in turn, each slot holding a digest
// of the hash and the entry's place in the table. A look-up reads a short
// run of neighbouring slots instead of a chain of nodes scattered over the
// heap, which is what a table of a hundred thousand names, links or cell
// layers costs most. Entries of equal digests are told apart by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sheetforge::xl {

class HashIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The place of the first entry of this hash that same(place) accepts;
    // kNone when there is none.
    template <class Same>
    std::uint32_t Find(std::uint64_t hash, Same&& same) const {
        if (m_slots.empty()) return kNone;
        const std::uint32_t digest = DigestOf(hash);
        for (std::size_t at = SlotOf(digest);; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[at];
            if (slot.place == kNone) return kNone;
            if (slot.digest == digest && same(slot.place)) return slot.place;
        }
    }
    // Adds an entry; the slots double when half of them are taken.
    void Insert(std::uint64_t hash, std::uint32_t place);

private:
    // 8 bytes: a large sheet's names and links run to hundreds of
    // thousands. The digest both places a slot and tells most keys apart
    // before the caller compares them.
    struct Slot {
        std::uint32_t digest = 0;
        std::uint32_t place = kNone;
    };

    static std::uint32_t DigestOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ hash >> 32); }
    // The digest's top bits after a multiplication: keys that differ in
    // their low bits alone (a column) spread over the slots too.
    std::size_t SlotOf(std::uint32_t digest) const {
        return static_cast<std::size_t>((digest * 0x9e3779b97f4a7c15ULL) >> m_shift);
    }
    void Put(std::uint32_t digest, std::uint32_t place);
    void Grow();

    std::vector<Slot> m_slots;  // a power of two of them, or none
    unsigned m_shift = 64;      // 64 - log2 of the slots
    std::size_t m_count = 0;
};

}  // namespace sheetforge::xl
