// The shared string table of a legacy workbook: every distinct cell text once,
// cells refer to it by index. Written as SST with as many CONTINUE records as
// the table needs, followed by its EXTSST index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XlsRecords.hpp"

namespace sheetforge::xl::xls {

class XlsSharedStrings {
public:
    // The index of text (UTF-8), adding it on first use. The text must stay
    // valid until Write; it counts as one more cell referring to the table.
    std::uint32_t Add(std::string_view text);

    std::uint32_t UniqueCount() const { return static_cast<std::uint32_t>(m_texts.size()); }

    // SST, CONTINUE and EXTSST at the end of s; s must be the workbook stream
    // from its first byte, since EXTSST holds positions in it.
    void Write(BiffStream& s) const;

private:
    struct Bucket {
        std::uint32_t streamPosition;
        std::uint16_t recordOffset;
    };
    void WriteText(BiffStream& s, std::u16string_view text) const;
    void WriteExtSst(BiffStream& s, std::uint16_t perBucket, const std::vector<Bucket>& buckets) const;

    std::vector<std::string_view> m_texts;
    std::unordered_map<std::string_view, std::uint32_t> m_index;
    std::uint32_t m_references = 0;
};

}  // namespace sheetforge::xl::xls
