// The texts of a sheet's cells, back to back, each after its length, in
// chunks that are filled and never moved: the arena grows by one chunk at a
// time, without a doubling copy of all it held and without the unused half
// such a copy leaves. A text is found by its place, a 32-bit number, so
// that a cell holding it stays small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace sheetforge::xl {

class TextArena {
public:
    using Place = std::uint32_t;

    // Adds a text; its place. Raises "Application-defined or
    // object-defined error" (1004) when the arena holds all it can.
    Place Append(std::string_view text);
    // Adds two texts back to back in one chunk; the place of the pair.
    Place AppendPair(std::string_view first, std::string_view second);
    std::string_view At(Place place) const;
    std::pair<std::string_view, std::string_view> PairAt(Place place) const;

private:
    // Most texts are short: chunks of this size hold thousands; a longer
    // text gets a chunk of its own size. A place is the chunk's index above
    // the offset's bits.
    static constexpr unsigned kOffsetBits = 20;
    static constexpr std::size_t kChunkBytes = std::size_t{1} << kOffsetBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    // Starts a chunk when the next `bytes` bytes do not fit the last one.
    void MakeRoom(std::size_t bytes) {
        if (m_room < bytes) StartChunk(bytes);
    }
    void StartChunk(std::size_t bytes);
    // Writes the text with its length in front at the end of the last chunk;
    // its place.
    Place Write(std::string_view text);
    // The text stored at offset in chunk; offset moves past it.
    static std::string_view Read(const Chunk& chunk, std::size_t& offset);
    const Chunk& ChunkOf(Place place) const { return m_chunks[place >> kOffsetBits]; }
    static std::size_t OffsetOf(Place place) { return place & (kChunkBytes - 1); }

    std::vector<Chunk> m_chunks;
    char* m_next = nullptr;  // where the next text goes in the last chunk
    std::size_t m_room = 0;  // the bytes left there
};

}  // namespace sheetforge::xl
