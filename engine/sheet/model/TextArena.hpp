// The texts of a sheet's cells, back to back, each after its length, in
// chunks that are filled and never moved: the arena grows by one chunk at a
// time, without a doubling copy of all it held and without the unused half
// such a copy leaves. A text is found by its place, a 32-bit number, so
// that a cell holding it stays small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace sheetforge::xl {

class TextArena {
public:
    using Place = std::uint32_t;

    // Adds a text; its place. Raises "Application-defined or
    // object-defined error" (1004) when the arena holds all it can. Inline
    // for what a sheet adds text by text: a short one that fits the last
    // chunk.
    Place Append(std::string_view text) {
        if (text.size() >= kShortText || m_room <= text.size()) return AppendInNewPlace(text);
        const Place place = m_nextPlace;
        *m_next = static_cast<char>(text.size());
        if (!text.empty()) std::memcpy(m_next + 1, text.data(), text.size());  // an empty view may hold no pointer
        Advance(text.size() + 1);
        return place;
    }
    // Adds two texts back to back in one chunk; the place of the pair.
    Place AppendPair(std::string_view first, std::string_view second);
    std::string_view At(Place place) const {
        const char* const stored = ChunkOf(place).bytes.get() + OffsetOf(place);
        const auto length = static_cast<unsigned char>(*stored);
        if (length < kShortText) return {stored + 1, length};
        std::size_t offset = OffsetOf(place);
        return Read(ChunkOf(place), offset);
    }
    std::pair<std::string_view, std::string_view> PairAt(Place place) const;

private:
    // Most texts are short: chunks of this size hold thousands; a longer
    // text gets a chunk of its own size. A place is the chunk's index above
    // the offset's bits.
    static constexpr unsigned kOffsetBits = 20;
    static constexpr std::size_t kChunkBytes = std::size_t{1} << kOffsetBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);
    // A text shorter than this has one length byte.
    static constexpr std::size_t kShortText = 0x80;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    // Starts a chunk when the next `bytes` bytes do not fit the last one.
    void MakeRoom(std::size_t bytes) {
        if (m_room < bytes) StartChunk(bytes);
    }
    void StartChunk(std::size_t bytes);
    // Append for a long text or one that needs a new chunk.
    Place AppendInNewPlace(std::string_view text);
    void Advance(std::size_t bytes) {
        m_next += bytes;
        m_room -= bytes;
        m_nextPlace += static_cast<Place>(bytes);
    }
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
    Place m_nextPlace = 0;   // the place of m_next
};

}  // namespace sheetforge::xl
