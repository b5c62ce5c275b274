// The texts of a sheet's cells, back to back, each after its length, in
// chunks that are filled and never moved: the arena grows by one chunk at a
// time, without a doubling copy of all it held and without the unused half
// such a copy leaves. A text is found by its place, a 64-bit number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace sheetforge::xl {

class TextArena {
public:
    // Adds a text; its place.
    std::int64_t Append(std::string_view text);
    // Adds two texts back to back in one chunk; the place of the first.
    std::int64_t AppendPair(std::string_view first, std::string_view second);
    // The text at place at; at moves past it, to a text appended right after
    // it in the same chunk (AppendPair).
    std::string_view Next(std::int64_t& at) const;
    std::string_view At(std::int64_t place) const { return Next(place); }

private:
    // Most texts are short: chunks of this size hold thousands; a longer
    // text gets a chunk of its own size.
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t size = 0;
    };

    // Starts a chunk when the next `bytes` bytes do not fit the last one.
    void MakeRoom(std::size_t bytes);
    // Writes the text with its length in front at the end of the last chunk;
    // its place.
    std::int64_t Write(std::string_view text);

    std::vector<Chunk> m_chunks;
};

}  // namespace sheetforge::xl
