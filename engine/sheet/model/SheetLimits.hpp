// The limits of one worksheet, as the application and both file formats have
// them. Code above the model (the writer) plans against these without
// seeing the model itself.
#pragma once

#include <cstddef>

namespace sheetforge::xl {

constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 16384;
constexpr double kMaxRowHeight = 409.0;    // points
constexpr double kMaxColumnWidth = 255.0;  // characters
constexpr long kMaxHyperlinks = 65530;     // per worksheet, as in the application
constexpr std::size_t kMaxAddressLength = 2079;
// The most characters of a text in a formula (a HYPERLINK formula's location
// and shown text each).
constexpr std::size_t kMaxFormulaTextCharacters = 255;
// The most characters a cell of a saved file holds (both file formats).
constexpr std::size_t kMaxCellCharacters = 32767;

}  // namespace sheetforge::xl
