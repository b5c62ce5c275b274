// The application's default 56-colour palette, the meaning of ColorIndex.
#pragma once

#include <cstdint>

namespace sheetforge::xl {

constexpr long kPaletteSize = 56;

// 0xRRGGBB of palette index 1..56 (1 = 000000, 2 = FFFFFF, 15 = C0C0C0,
// 48 = 969696); -1 outside the palette.
std::int32_t PaletteColor(long index);

}  // namespace sheetforge::xl
