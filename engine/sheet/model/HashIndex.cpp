/*
 * Places entries by linear probing and doubles the slots in time to keep at least half empty, so a
 * probe always meets an empty slot and ends.
 */
#include "HashIndex.hpp"

#include <bit>
#include <utility>

namespace sheetforge::xl {

void HashIndex::Insert(std::uint64_t hash, std::uint32_t place) {
    // The ninth entry turns 16 slots into 32.
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    Put(DigestOf(hash), place);
    ++m_count;
}

void HashIndex::Put(std::uint32_t digest, std::uint32_t place) {
    std::size_t at = SlotOf(digest);
    while (m_slots[at].place != kNone) at = (at + 1) & (m_slots.size() - 1);
    m_slots[at] = {digest, place};
}

void HashIndex::Grow() {
    const std::size_t size = m_slots.empty() ? 16 : m_slots.size() * 2;
    // Made before the old slots are given up: a failed allocation keeps them.
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    // Set before the entries go back, as Put finds their slots by it.
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(size));
    for (const Slot& slot : old) {
        if (slot.place != kNone) Put(slot.digest, slot.place);
    }
}

}  // namespace sheetforge::xl
