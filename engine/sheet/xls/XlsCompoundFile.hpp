// The container of a legacy workbook: a compound file (version 3, 512-byte
// sectors) holding one stream. The stream is stored in regular sectors, so
// it is padded to the size below which the format would want a mini stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::xl::xls {

// The smallest stream the format keeps in regular sectors.
constexpr std::size_t kMiniStreamCutoff = 4096;

// The whole file: header, the stream's sectors, the directory, the sector
// allocation table and, for streams past about 7 MB, its extension sectors.
// stream must be at least kMiniStreamCutoff bytes long.
std::vector<std::uint8_t> BuildCompoundFile(std::u16string_view streamName, const std::vector<std::uint8_t>& stream);

// Writes bytes to path (created or truncated); raises 1004 when the file
// cannot be written completely.
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace sheetforge::xl::xls
