#include "FormatLayers.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sheetforge::xl {

std::size_t CellFormatHash::operator()(const CellFormat& f) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(f.numberFormat);
    auto mix = [&h](long long v) { h ^= std::hash<long long>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(f.bold | f.italic << 1 | f.underline << 2 | f.wrapText << 3);
    mix(f.fontColorIndex);
    mix(std::llround(f.fontSize * 100));
    mix(f.interiorColorIndex);
    mix(f.borderLeft * 31 + f.borderTop);
    mix(f.borderBottom * 31 + f.borderRight);
    mix(f.horizontalAlignment * 8191 + f.verticalAlignment);
    return h;
}

FormatLayers::FormatLayers() : m_layerLatest(2, 0), m_numberFormats{"General"} {
    m_layers.resize(2);
    m_numberFormatIds.emplace("General", 0);
}

void FormatLayers::SetInOwnLayer(std::uint32_t& layer, Property property, std::int32_t value, std::uint32_t stamp) {
    if (layer == 0) layer = NewLayer(m_layers[0]);
    SetSlot(layer, property, value, stamp);
}

void FormatLayers::SetInSheetLayer(Property property, std::int32_t value, std::uint32_t stamp) {
    SetSlot(kSheetLayer, property, value, stamp);
}

// The few steps a block of cells takes over and over are kept by hash; any
// other step is found by the content it leads to. Steps carry the stamp of
// one format call, so a step kept no longer rarely comes again: a table of
// all steps would cost more memory than it saves work.
std::uint32_t FormatLayers::KeepLayerWith(KeptStep& kept, const LayerStep& step) {
    Layer content = m_layers[step.from];
    content[step.property] = {step.value, step.stamp};
    kept = {step, SharedLayer(content)};
    return kept.to;
}

std::int32_t FormatLayers::InternNumberFormat(std::string_view format) {
    const auto [it, added] =
        m_numberFormatIds.try_emplace(std::string(format), static_cast<std::int32_t>(m_numberFormats.size()));
    if (added) {
        m_numberFormats.emplace_back(format);
        NoteChange();  // resolved formats view these texts
    }
    return it->second;
}

bool FormatLayers::SheetHasFormat() const {
    const Layer& sheet = m_layers[kSheetLayer];
    return std::any_of(sheet.begin(), sheet.end(), [](const Slot& s) { return s.stamp != 0; });
}

std::uint32_t FormatLayers::SharedLayer(const Layer& content) {
    const std::uint64_t hash = LayerHash{}(content);
    const std::uint32_t found = m_sharedLayers.Find(hash, [&](std::uint32_t id) { return m_layers[id] == content; });
    if (found != HashIndex::kNone) return found;
    const auto id = static_cast<std::uint32_t>(m_layers.size());
    m_layers.push_back(content);
    std::uint32_t latest = 0;
    for (const Slot& slot : content) latest = std::max(latest, slot.stamp);
    try {
        m_layerLatest.push_back(latest);
        m_sharedLayers.Insert(hash, id);
    } catch (...) {
        m_layers.resize(id);
        m_layerLatest.resize(std::min<std::size_t>(m_layerLatest.size(), id));
        throw;
    }
    return id;
}

void FormatLayers::SetSlot(std::uint32_t layer, Property property, std::int32_t value, std::uint32_t stamp) {
    m_layers[layer][property] = {value, stamp};
    m_layerLatest[layer] = std::max(m_layerLatest[layer], stamp);
}

std::size_t FormatLayers::LayerHash::operator()(const Layer& layer) const noexcept {
    std::size_t h = 0;
    for (const Slot& slot : layer) {
        const std::uint64_t bits = static_cast<std::uint32_t>(slot.value) | static_cast<std::uint64_t>(slot.stamp)
                                                                                << 32;
        h ^= std::hash<std::uint64_t>{}(bits) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

std::uint32_t FormatLayers::NewLayer(const Layer& from) {
    m_layers.push_back(from);  // `from` may be one of them: they stay where they are
    m_layerLatest.push_back(0);
    for (const Slot& slot : from) m_layerLatest.back() = std::max(m_layerLatest.back(), slot.stamp);
    return static_cast<std::uint32_t>(m_layers.size() - 1);
}

// The serialisers resolve every cell, and cells share a handful of layer
// combinations: the last results are kept until the next format change.
CellFormat FormatLayers::Resolve(std::uint32_t sheetLayer, std::uint32_t colLayer, std::uint32_t rowLayer,
                                 std::uint32_t cellLayer) const {
    if (sheetLayer != kSheetLayer) return ResolveLayers(colLayer, rowLayer, cellLayer);
    const std::size_t at = (cellLayer * 0x9e3779b1U ^ rowLayer * 0x85ebca6bU ^ colLayer * 0xc2b2ae35U) >> 26;
    ResolvedFormat& kept = m_resolved[at % m_resolved.size()];
    if (kept.generation != m_generation || kept.colLayer != colLayer || kept.rowLayer != rowLayer ||
        kept.cellLayer != cellLayer) {
        kept = {m_generation, colLayer, rowLayer, cellLayer, ResolveLayers(colLayer, rowLayer, cellLayer)};
    }
    return kept.format;
}

// Every property from the scope that set it last: the sheet, the column,
// the row or the cell.
CellFormat FormatLayers::ResolveLayers(std::uint32_t colLayer, std::uint32_t rowLayer, std::uint32_t cellLayer) const {
    static constexpr std::array<std::int32_t, kPropertyCount> kDefaults = {
        0, 0, 1100, 0, 0, 0, 0, 0, 0, static_cast<std::int32_t>(xlGeneral), static_cast<std::int32_t>(xlBottom), 0, 0};
    // The cell first: it wins a tie with its scopes (a cell's setting carries
    // the latest stamp of its scopes).
    const std::array<const Layer*, 4> layers = {&m_layers[cellLayer], &m_layers[rowLayer], &m_layers[colLayer],
                                                &m_layers[kSheetLayer]};
    std::array<std::int32_t, kPropertyCount> v = kDefaults;
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        std::uint32_t latest = 0;
        for (const Layer* layer : layers) {
            if ((*layer)[p].stamp > latest) {
                latest = (*layer)[p].stamp;
                v[p] = (*layer)[p].value;
            }
        }
    }
    CellFormat f;
    f.bold = (v[kFontStyle] & kBoldBit) != 0;
    f.italic = (v[kFontStyle] & kItalicBit) != 0;
    f.underline = v[kUnderline] != 0;
    f.fontColorIndex = v[kFontColor];
    f.fontSize = v[kFontSize] / 100.0;
    f.interiorColorIndex = v[kInterior];
    f.borderLeft = v[kBorderLeft];
    f.borderTop = v[kBorderTop];
    f.borderBottom = v[kBorderBottom];
    f.borderRight = v[kBorderRight];
    f.horizontalAlignment = v[kHorizontal];
    f.verticalAlignment = v[kVertical];
    f.wrapText = v[kWrap] != 0;
    f.numberFormat = m_numberFormats[static_cast<std::size_t>(v[kNumberFormat])];
    return f;
}

}  // namespace sheetforge::xl
