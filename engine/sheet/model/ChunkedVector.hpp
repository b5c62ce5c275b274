// A growing array kept in chunks of a fixed size: growing never copies what
// is stored nor holds an old and a new array at once, and no more than one
// chunk stands unused. For the tables a sheet grows element by element to
// hundreds of thousands (its rows, its format layers), where a doubling
// vector would hold up to twice their size.
//
// Elements stay where they are while the array grows.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

namespace sheetforge::xl {

template <class T, std::size_t kChunkElements>
class ChunkedVector {
    static_assert(std::has_single_bit(kChunkElements));

public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t at) { return m_chunks[at / kChunkElements][at % kChunkElements]; }
    const T& operator[](std::size_t at) const { return m_chunks[at / kChunkElements][at % kChunkElements]; }
    T& back() { return (*this)[m_size - 1]; }

    void push_back(const T& element) {
        if (m_size == m_chunks.size() * kChunkElements) AddChunk();
        (*this)[m_size++] = element;
    }
    // Grows with value-initialised elements, or drops the last ones.
    void resize(std::size_t count) {
        while (m_chunks.size() * kChunkElements < count) AddChunk();
        for (std::size_t at = m_size; at < count; ++at) (*this)[at] = T{};
        m_size = count;
    }

private:
    void AddChunk() { m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunkElements)); }

    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace sheetforge::xl
