// The formats of a sheet as layers: a layer holds, per property, the value
// set in one scope (the whole sheet, a column, a row or a cell) with the
// sequence stamp of that setting. The effective value of a property for a
// cell is the one of the scope that set it last, so "all cells" never has to
// be materialised. Cell layers are shared by content (copy-on-write): cells
// formatted alike hold the same layer.
//
// Resolving a format is a const read that fills a cache: not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChunkedVector.hpp"
#include "HashIndex.hpp"
#include "XlConstants.hpp"

namespace sheetforge::xl {

constexpr double kDefaultFontSize = 11.0;

// The effective format of a cell: what the cell shows, every scope applied.
struct CellFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;   // single underline (the hyperlink look)
    long fontColorIndex = 0;  // palette index; 0 = automatic
    double fontSize = kDefaultFontSize;
    long interiorColorIndex = 0;  // palette index; 0 = no fill
    long borderLeft = 0;          // line styles (xlContinuous ...); 0 = none
    long borderTop = 0;
    long borderBottom = 0;
    long borderRight = 0;
    long horizontalAlignment = xlGeneral;
    long verticalAlignment = xlBottom;
    bool wrapText = false;
    std::string_view numberFormat = "General";

    bool operator==(const CellFormat&) const = default;
    bool IsDefault() const { return *this == CellFormat{}; }
};

struct CellFormatHash {
    std::size_t operator()(const CellFormat& format) const noexcept;
};

class FormatLayers {
public:
    enum Property : std::uint8_t {
        kFontStyle,
        kFontColor,
        kFontSize,
        kUnderline,
        kInterior,
        kBorderLeft,
        kBorderTop,
        kBorderBottom,
        kBorderRight,
        kHorizontal,
        kVertical,
        kWrap,
        kNumberFormat,
        kPropertyCount
    };
    static constexpr std::int32_t kBoldBit = 1;
    static constexpr std::int32_t kItalicBit = 2;
    static constexpr std::uint32_t kSheetLayer = 1;  // layer 0 is the empty one

    FormatLayers();

    // Any format change starts a new generation of resolved formats.
    void NoteChange() { ++m_generation; }
    // The highest stamp of the layer's settings.
    std::uint32_t LatestStamp(std::uint32_t layer) const { return m_layerLatest[layer]; }
    // Sets a property in a scope's own layer (made when the scope has none).
    void SetInOwnLayer(std::uint32_t& layer, Property property, std::int32_t value, std::uint32_t stamp);
    void SetInSheetLayer(Property property, std::int32_t value, std::uint32_t stamp);
    // The shared cell layer `from` becomes with one property set. The writer
    // takes the same few steps over and over: those kept are answered here,
    // without a call.
    std::uint32_t CellLayerWith(std::uint32_t from, Property property, std::int32_t value, std::uint32_t stamp) {
        const LayerStep step{from, stamp, value, property};
        KeptStep& kept = m_keptSteps[KeptSlot(step)];
        if (kept.to != 0 && kept.step == step) return kept.to;
        return KeepLayerWith(kept, step);
    }
    // The id of a number format text, kept from now on.
    std::int32_t InternNumberFormat(std::string_view format);

    bool SheetHasFormat() const;
    // Every property from the scope that set it last.
    CellFormat Resolve(std::uint32_t sheetLayer, std::uint32_t colLayer, std::uint32_t rowLayer,
                       std::uint32_t cellLayer) const;

private:
    struct Slot {
        std::int32_t value = 0;
        std::uint32_t stamp = 0;  // 0 = never set in this scope
        bool operator==(const Slot&) const = default;
    };
    using Layer = std::array<Slot, kPropertyCount>;
    // A sheet has tens of thousands of layers (every formatted row has one).
    using Layers = ChunkedVector<Layer, 1024>;
    struct LayerHash {
        std::size_t operator()(const Layer& layer) const noexcept;
    };
    // A cell layer with one property set to a value at a stamp gives another
    // cell layer: the writer makes the same few steps over and over.
    struct LayerStep {
        std::uint32_t from, stamp;
        std::int32_t value;
        Property property;
        bool operator==(const LayerStep&) const = default;
    };
    struct KeptStep {
        LayerStep step{};
        std::uint32_t to = 0;  // 0: empty (a step never leads to the empty layer)
    };
    // The last formats resolved, valid while m_generation stays.
    struct ResolvedFormat {
        std::uint64_t generation = 0;  // 0 = empty
        std::uint32_t colLayer = 0, rowLayer = 0, cellLayer = 0;
        CellFormat format;
    };

    static constexpr std::size_t kKeptSteps = 64;
    // Every part of the step decides its slot: steps from different layers
    // at the same stamp (a label on a bar, a label on a fresh cell) do not
    // push each other out. Both halves are mixed before they meet: steps
    // that differ in the property alone (a link's underline and colour, a
    // label's bold) took one slot and pushed each other out every time.
    static std::size_t KeptSlot(const LayerStep& step) {
        const std::uint64_t a = static_cast<std::uint64_t>(step.from) << 32 | step.stamp;
        const std::uint64_t b = static_cast<std::uint64_t>(static_cast<std::uint32_t>(step.value)) << 8 | step.property;
        std::uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ b * 0xc2b2ae3d27d4eb4fULL;
        h ^= h >> 29;
        return static_cast<std::size_t>((h * 0xbf58476d1ce4e5b9ULL) >> 58);
    }
    static_assert(kKeptSteps == std::size_t{1} << (64 - 58));
    // The layer the step leads to (made when new), kept in kept.
    std::uint32_t KeepLayerWith(KeptStep& kept, const LayerStep& step);
    std::uint32_t NewLayer(const Layer& from);
    std::uint32_t SharedLayer(const Layer& content);
    void SetSlot(std::uint32_t layer, Property property, std::int32_t value, std::uint32_t stamp);
    CellFormat ResolveLayers(std::uint32_t colLayer, std::uint32_t rowLayer, std::uint32_t cellLayer) const;

    Layers m_layers;                           // [0] empty, [1] the sheet's
    std::vector<std::uint32_t> m_layerLatest;  // per layer: its highest stamp
    HashIndex m_sharedLayers;                  // the shared cell layers by content, each held once
    std::array<KeptStep, kKeptSteps> m_keptSteps{};
    std::uint64_t m_generation = 1;
    mutable std::array<ResolvedFormat, 64> m_resolved{};
    std::vector<std::string> m_numberFormats;  // [0] "General"
    std::unordered_map<std::string, std::int32_t> m_numberFormatIds;
};

}  // namespace sheetforge::xl
