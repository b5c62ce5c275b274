// The CRC-32 a zip entry carries, as zlib's crc32 computes it. The rows of a
// large sheet pass through it byte by byte: on processors that multiply
// without carries (PCLMULQDQ) it folds 64 bytes a step, otherwise zlib
// computes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sheetforge::xl {

// The CRC of bytes following a part whose CRC is crc (0 for the first).
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

}  // namespace sheetforge::xl
