/*
 * Packs texts into the arena's chunks, each behind a length of variable size, and reads them back
 * by place. Adding text first reserves room for everything that must stay together, then writes at
 * a shared cursor that moves on after each text. Write relies on that room, so the reservation has
 * to come first.
 */
#include "TextArena.hpp"

#include "RuntimeError.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace sheetforge::xl {
namespace {

// The length goes in front of a text, seven bits a byte, lowest first: one
// byte for most texts.
std::size_t LengthBytes(std::size_t length) {
    // A length of 127 takes one byte, 128 takes two and 16384 takes three.
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

std::size_t StoredBytes(std::string_view text) { return LengthBytes(text.size()) + text.size(); }

}  // namespace

TextArena::Place TextArena::AppendInNewPlace(std::string_view text) {
    MakeRoom(StoredBytes(text));
    return Write(text);
}

TextArena::Place TextArena::AppendPair(std::string_view first, std::string_view second) {
    // Room for both is made at once, so no new chunk can start between the two writes and PairAt
    // can read straight on.
    MakeRoom(StoredBytes(first) + StoredBytes(second));
    const Place place = Write(first);
    Write(second);
    return place;
}

std::pair<std::string_view, std::string_view> TextArena::PairAt(Place place) const {
    const Chunk& chunk = ChunkOf(place);
    std::size_t offset = OffsetOf(place);
    const std::string_view first = Read(chunk, offset);
    return {first, Read(chunk, offset)};
}

std::string_view TextArena::Read(const Chunk& chunk, std::size_t& offset) {
    std::size_t length = 0;
    // The bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300; a byte below 0x80 ends the length.
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(chunk.bytes[offset++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
    }
    const std::string_view text(chunk.bytes.get() + offset, length);
    offset += length;
    return text;
}

void TextArena::StartChunk(std::size_t bytes) {
    if (m_chunks.size() == kMaxChunks)
        automation::Raise(automation::kSpreadsheetFailed, "the sheet's texts fill all " + std::to_string(kMaxChunks) +
                                                              " chunks of their store; another " +
                                                              std::to_string(bytes) + " bytes do not fit");
    const std::size_t size = std::max(kChunkBytes, bytes);
    m_chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    m_next = m_chunks.back().bytes.get();
    m_room = size;
    // The place left over from a full chunk may already count beyond it; this sets it to offset 0
    // of the new one, such as 2 << 20 for the third.
    m_nextPlace = static_cast<Place>((m_chunks.size() - 1) << kOffsetBits);
}

// A chunk of its own holds one text or pair, from offset 0; in the others
// every offset lies below kChunkBytes: a place always fits its bits.
TextArena::Place TextArena::Write(std::string_view text) {
    const Place place = m_nextPlace;
    std::size_t written = 0;
    for (std::size_t rest = text.size();; rest >>= 7) {
        const auto low = static_cast<unsigned char>(rest & 0x7F);
        m_next[written++] = static_cast<char>(rest < 0x80 ? low : low | 0x80);
        if (rest < 0x80) break;
    }
    if (!text.empty()) std::memcpy(m_next + written, text.data(), text.size());
    Advance(written + text.size());
    return place;
}

}  // namespace sheetforge::xl
