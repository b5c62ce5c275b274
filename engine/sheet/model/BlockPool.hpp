// Storage for many small growing arrays (the cells of a sheet's rows): blocks
// of kSmallest, 2 x kSmallest, 4 x kSmallest ... elements carved from large
// chunks, a released block kept for the next request of its size. A sheet of
// a million rows then costs a few hundred allocations instead of a million,
// its rows lie side by side in memory, and it is released in a moment.
//
// Blocks are only default-initialised: the owner reads only what it wrote.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

namespace sheetforge::xl {

template <class T, std::size_t kSmallest, std::size_t kLargest>
class BlockPool {
public:
    // The capacity of the block Allocate gives for at least `needed` elements.
    static std::size_t CapacityFor(std::size_t needed) { return CapacityOf(ClassOf(needed)); }

    // A block of CapacityFor(needed) elements.
    T* Allocate(std::size_t needed) {
        const std::size_t size = ClassOf(needed);
        std::vector<T*>& spare = m_spare[size];
        if (!spare.empty()) {
            T* block = spare.back();
            spare.pop_back();
            return block;
        }
        return Carve(CapacityOf(size));
    }

    // Gives back a block Allocate gave with this capacity.
    void Release(T* block, std::size_t capacity) {
        if (block) m_spare[ClassOf(capacity)].push_back(block);
    }

private:
    static constexpr std::size_t kChunkElements = 4096;
    static constexpr std::size_t kClasses = std::bit_width(kLargest / kSmallest) + 1;

    // The size class of a block for `needed` elements: its capacity doubles
    // kSmallest class by class, the last one holding kLargest. Without a
    // loop: a new row asks for one.
    static std::size_t ClassOf(std::size_t needed) {
        if (needed <= kSmallest) return 0;
        return std::min<std::size_t>(std::bit_width((needed - 1) / kSmallest), kClasses - 1);
    }
    static std::size_t CapacityOf(std::size_t size) { return std::min(kSmallest << size, kLargest); }

    T* Carve(std::size_t capacity) {
        if (capacity > kChunkElements) {  // a block as large as a chunk has a chunk of its own
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(capacity));
            return m_chunks.back().get();
        }
        if (m_current == nullptr || m_used + capacity > kChunkElements) {
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunkElements));
            m_current = m_chunks.back().get();
            m_used = 0;
        }
        T* block = m_current + m_used;
        m_used += capacity;
        return block;
    }

    std::vector<std::unique_ptr<T[]>> m_chunks;
    T* m_current = nullptr;  // the chunk blocks are carved from
    std::size_t m_used = 0;
    std::vector<T*> m_spare[kClasses];
};

}  // namespace sheetforge::xl
