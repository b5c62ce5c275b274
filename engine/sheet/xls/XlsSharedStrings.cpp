#include "XlsSharedStrings.hpp"

#include <algorithm>

namespace sheetforge::xl::xls {
namespace {

// A text's character count and flags byte stay together with its first
// character: readers take a record break right after them as a new text.
constexpr std::size_t kTextHeaderSize = 3;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Code units of text that fill at most `room` units without ending inside a
// surrogate pair: readers decode each record's part of a text on its own, so
// a pair split by a record break reads as two broken characters.
std::size_t WholeCharacterUnits(std::u16string_view text, std::size_t room) {
    if (room >= text.size()) return text.size();
    return room > 0 && IsHighSurrogate(text[room - 1]) ? room - 1 : room;
}

// The bytes of the text's first character (a surrogate pair is two units).
std::size_t FirstCharacterBytes(std::u16string_view text, std::size_t unit) {
    if (text.empty()) return 0;
    return text.size() > 1 && IsHighSurrogate(text[0]) ? 2 * unit : unit;
}

}  // namespace

std::uint32_t XlsSharedStrings::Add(std::string_view text) {
    ++m_references;
    auto [it, added] = m_index.try_emplace(text, static_cast<std::uint32_t>(m_texts.size()));
    if (added) m_texts.push_back(text);
    return it->second;
}

void XlsSharedStrings::Write(BiffStream& s) const {
    // Every perBucket-th text is indexed, in at most 128 buckets.
    const auto perBucket = static_cast<std::uint16_t>(std::max<std::size_t>(8, (m_texts.size() + 127) / 128));
    std::vector<Bucket> buckets;
    buckets.reserve(m_texts.size() / perBucket + 1);
    std::u16string text;

    s.Begin(kSst);
    s.U32(m_references);
    s.U32(UniqueCount());
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        ToUtf16(m_texts[i], text);
        const std::size_t unit = FitsInEightBits(text) ? 1 : 2;
        if (s.RecordSize() + kTextHeaderSize + FirstCharacterBytes(text, unit) > kMaxRecordData) {
            s.End();
            s.Begin(kContinue);
        }
        if (i % perBucket == 0) {
            buckets.push_back(
                {static_cast<std::uint32_t>(s.Size()), static_cast<std::uint16_t>(s.Size() - s.RecordStart())});
        }
        WriteText(s, text);
    }
    s.End();
    WriteExtSst(s, perBucket, buckets);
}

// A text that reaches the end of a record goes on in a CONTINUE record, which
// starts with the flags byte again; a character, a surrogate pair included,
// is never split.
void XlsSharedStrings::WriteText(BiffStream& s, std::u16string_view text) const {
    const bool wide = !FitsInEightBits(text);
    const std::size_t unit = wide ? 2 : 1;
    s.U16(static_cast<std::uint16_t>(text.size()));
    s.U8(wide ? 1 : 0);
    while (!text.empty()) {
        std::size_t units = WholeCharacterUnits(text, (kMaxRecordData - s.RecordSize()) / unit);
        if (units == 0) {
            s.End();
            s.Begin(kContinue);
            s.U8(wide ? 1 : 0);
            units = WholeCharacterUnits(text, (kMaxRecordData - s.RecordSize()) / unit);
        }
        const std::u16string_view part = text.substr(0, units);
        if (wide) {
            s.Chars16(part);
        } else {
            for (char16_t c : part) s.U8(static_cast<std::uint8_t>(c));
        }
        text.remove_prefix(part.size());
    }
}

void XlsSharedStrings::WriteExtSst(BiffStream& s, std::uint16_t perBucket, const std::vector<Bucket>& buckets) const {
    s.Begin(kExtSst);
    s.U16(perBucket);
    for (const Bucket& bucket : buckets) {
        s.U32(bucket.streamPosition);
        s.U16(bucket.recordOffset);
        s.U16(0);
    }
    s.End();
}

}  // namespace sheetforge::xl::xls
