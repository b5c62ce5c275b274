#include "TextArena.hpp"

#include <algorithm>
#include <cstring>

namespace sheetforge::xl {
namespace {

// A place: the chunk's index in the high half, the offset in it in the low.
constexpr unsigned kChunkShift = 32;
constexpr std::int64_t kOffsetMask = (std::int64_t{1} << kChunkShift) - 1;

// The length goes in front of a text, seven bits a byte, lowest first: one
// byte for most texts.
std::size_t LengthBytes(std::size_t length) {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

std::size_t StoredBytes(std::string_view text) { return LengthBytes(text.size()) + text.size(); }

}  // namespace

std::int64_t TextArena::Append(std::string_view text) {
    MakeRoom(StoredBytes(text));
    return Write(text);
}

std::int64_t TextArena::AppendPair(std::string_view first, std::string_view second) {
    MakeRoom(StoredBytes(first) + StoredBytes(second));
    const std::int64_t place = Write(first);
    Write(second);
    return place;
}

std::string_view TextArena::Next(std::int64_t& at) const {
    const Chunk& chunk = m_chunks[static_cast<std::size_t>(at >> kChunkShift)];
    auto offset = static_cast<std::size_t>(at & kOffsetMask);
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(chunk.bytes[offset++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
    }
    const std::string_view text(chunk.bytes.get() + offset, length);
    at += static_cast<std::int64_t>(offset + length) - (at & kOffsetMask);
    return text;
}

void TextArena::MakeRoom(std::size_t bytes) {
    if (!m_chunks.empty() && m_chunks.back().size - m_chunks.back().used >= bytes) return;
    const std::size_t size = std::max(kChunkBytes, bytes);
    m_chunks.push_back({std::make_unique_for_overwrite<char[]>(size), 0, size});
}

std::int64_t TextArena::Write(std::string_view text) {
    Chunk& chunk = m_chunks.back();
    const auto place = static_cast<std::int64_t>(((m_chunks.size() - 1) << kChunkShift) | chunk.used);
    char* out = chunk.bytes.get() + chunk.used;
    for (std::size_t rest = text.size();; rest >>= 7) {
        const auto low = static_cast<unsigned char>(rest & 0x7F);
        *out++ = static_cast<char>(rest < 0x80 ? low : low | 0x80);
        if (rest < 0x80) break;
    }
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    chunk.used = static_cast<std::size_t>(out - chunk.bytes.get()) + text.size();
    return place;
}

}  // namespace sheetforge::xl
