// Storage for many small growing arrays (the cells of a sheet's rows): blocks
// of kSmallest, 2 x kSmallest, 4 x kSmallest ... elements carved from large
// chunks, a released block kept for the next request of its size. A sheet of
// a million rows then costs a few hundred allocations instead of a million,
// its rows lie side by side in memory, and it is released in a moment.
//
// A block is named by a 32-bit handle (its chunk and its place there), so
// that an owner of millions of them stays small. Blocks are only
// default-initialised: the owner reads only what it wrote.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RuntimeError.hpp"

namespace sheetforge::xl {

template <class T, std::size_t kSmallest, std::size_t kLargest>
class BlockPool {
public:
    // The capacity of the block Allocate gives for at least `needed` elements.
    static std::size_t CapacityFor(std::size_t needed) { return CapacityOf(ClassOf(needed)); }

    using Handle = std::uint32_t;

    // A block of CapacityFor(needed) elements.
    Handle Allocate(std::size_t needed) {
        const std::size_t size = ClassOf(needed);
        std::vector<Handle>& spare = m_spare[size];
        if (!spare.empty()) {
            const Handle block = spare.back();
            spare.pop_back();
            return block;
        }
        return Carve(CapacityOf(size));
    }

    // Gives back a block Allocate gave with this capacity.
    void Release(Handle block, std::size_t capacity) { m_spare[ClassOf(capacity)].push_back(block); }

    // The elements of a block Allocate gave.
    T* At(Handle block) { return m_chunks[block >> kOffsetBits].get() + (block & (kChunkElements - 1)); }
    const T* At(Handle block) const { return m_chunks[block >> kOffsetBits].get() + (block & (kChunkElements - 1)); }

private:
    static constexpr unsigned kOffsetBits = 12;
    static constexpr std::size_t kChunkElements = std::size_t{1} << kOffsetBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);
    static constexpr std::size_t kClasses = std::bit_width(kLargest / kSmallest) + 1;

    // The size class of a block for `needed` elements: its capacity doubles
    // kSmallest class by class, the last one holding kLargest. Without a
    // loop: a new row asks for one.
    static std::size_t ClassOf(std::size_t needed) {
        if (needed <= kSmallest) return 0;
        return std::min<std::size_t>(std::bit_width((needed - 1) / kSmallest), kClasses - 1);
    }
    static std::size_t CapacityOf(std::size_t size) { return std::min(kSmallest << size, kLargest); }

    Handle Carve(std::size_t capacity) {
        if (capacity > kChunkElements) return NewChunk(capacity);  // a block larger than a chunk has one of its own
        if (!m_current || m_used + capacity > kChunkElements) {
            m_currentChunk = NewChunk(kChunkElements);
            m_current = true;
            m_used = 0;
        }
        const auto block = static_cast<Handle>(m_currentChunk | m_used);
        m_used += capacity;
        return block;
    }
    // The handle of a new chunk's first element. Raises "Application-defined
    // or object-defined error" (1004) when the handles are used up.
    Handle NewChunk(std::size_t capacity) {
        if (m_chunks.size() == kMaxChunks)
            automation::Raise(automation::kSpreadsheetFailed,
                              "the sheet's cells fill all " + std::to_string(kMaxChunks) +
                                  " chunks of their store; another " + std::to_string(capacity) + " cells do not fit");
        m_chunks.push_back(std::make_unique_for_overwrite<T[]>(capacity));
        return static_cast<Handle>((m_chunks.size() - 1) << kOffsetBits);
    }

    std::vector<std::unique_ptr<T[]>> m_chunks;
    bool m_current = false;  // a chunk blocks are carved from: m_currentChunk
    Handle m_currentChunk = 0;
    std::size_t m_used = 0;
    std::vector<Handle> m_spare[kClasses];
};

}  // namespace sheetforge::xl
