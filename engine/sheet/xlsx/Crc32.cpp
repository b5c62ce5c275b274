#include "Crc32.hpp"

#include <zlib.h>

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sheetforge::xl {
namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const unsigned char* bytes, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, bytes, size));
}

#if defined(__x86_64__)
// Folding needs at least four blocks of 16 bytes; shorter texts and the
// bytes after the last whole block go through zlib.
constexpr std::size_t kFoldBlock = 16;
constexpr std::size_t kFoldStart = 4 * kFoldBlock;

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

// Two carry-less products of a block with a pair of folding constants.
[[gnu::target("pclmul,sse4.1")]] __m128i Fold(__m128i block, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

[[gnu::target("pclmul,sse4.1")]] __m128i Load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The reflected CRC (no inversions) of `size` bytes, a multiple of 16 and
// at least 64, after the register value crc: four lanes folded 64 bytes a
// step, folded into one, then reduced to 32 bits (Barrett). The constants
// are powers of x modulo the zip polynomial, bit-reflected.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t FoldedCrc(std::uint32_t crc, const unsigned char* at, std::size_t size) {
    const __m128i by64 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i by16 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i by4 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi64x(0, 0xffffffff);

    __m128i x1 = _mm_xor_si128(Load(at), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load(at + 16), x3 = Load(at + 32), x4 = Load(at + 48);
    const unsigned char* const end = at + size;
    for (at += kFoldStart; end - at >= static_cast<std::ptrdiff_t>(kFoldStart); at += kFoldStart) {
        x1 = _mm_xor_si128(Fold(x1, by64), Load(at));
        x2 = _mm_xor_si128(Fold(x2, by64), Load(at + 16));
        x3 = _mm_xor_si128(Fold(x3, by64), Load(at + 32));
        x4 = _mm_xor_si128(Fold(x4, by64), Load(at + 48));
    }
    x1 = _mm_xor_si128(Fold(x1, by16), x2);
    x1 = _mm_xor_si128(Fold(x1, by16), x3);
    x1 = _mm_xor_si128(Fold(x1, by16), x4);
    for (; at < end; at += kFoldBlock) x1 = _mm_xor_si128(Fold(x1, by16), Load(at));

    // 128 bits to 64, then to 32 (each adds the zero bits the CRC appends).
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(by16, x1, 0x01));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), by4, 0x00));
    __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10), low32);
    q = _mm_clmulepi64_si128(q, barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}
#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__)
    if (bytes.size() >= kFoldStart && CanFold()) {
        const std::size_t folded = bytes.size() - bytes.size() % kFoldBlock;
        // zlib's CRC is the reflected one with its register inverted before and after.
        const std::uint32_t reflected = FoldedCrc(~crc, at, folded);
        return ZlibCrc(~reflected, at + folded, bytes.size() - folded);
    }
#endif
    return ZlibCrc(crc, at, bytes.size());
}

}  // namespace sheetforge::xl
