/*
 * Wraps one byte stream in a compound file, built in memory, and writes finished bytes to disk.
 * The layout is planned from the stream's size before anything is written, because the header
 * already names sectors that come later. The writing steps then append to one shared buffer, so
 * their order must match the planned order of sectors. Sector numbers leave out the header: sector
 * n starts at byte 512 * (n + 1).
 */
#include "XlsCompoundFile.hpp"

#include <cstdio>
#include <memory>

#include "RuntimeError.hpp"

namespace sheetforge::xl::xls {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kIdsPerSector = kSectorSize / 4;
// These slots fill the header exactly: 76 bytes of fields + 109 * 4 = 512.
constexpr std::size_t kHeaderFatSlots = 109;

// Special sector numbers of the allocation table.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

enum EntryType : std::uint8_t { kEmpty = 0, kStream = 2, kRoot = 5 };

// Appends numbers low byte first, whatever the host's byte order. PadTo takes the size of the
// whole buffer, not a number of bytes to add.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t>& out) : m_out(out) {}
    void U8(std::uint8_t v) { m_out.push_back(v); }
    void U16(std::uint16_t v) { U8(static_cast<std::uint8_t>(v)), U8(static_cast<std::uint8_t>(v >> 8)); }
    void U32(std::uint32_t v) { U16(static_cast<std::uint16_t>(v)), U16(static_cast<std::uint16_t>(v >> 16)); }
    void Zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }
    void PadTo(std::size_t size) { m_out.resize(size, 0); }

private:
    std::vector<std::uint8_t>& m_out;
};

// Where everything lies, in sectors: the stream, one directory sector, the
// allocation table, its extension sectors.
struct Layout {
    std::size_t streamSectors = 0;
    std::size_t fatSectors = 0;
    std::size_t difatSectors = 0;

    std::size_t Directory() const { return streamSectors; }
    std::size_t FirstFat() const { return streamSectors + 1; }
    std::size_t FirstDifat() const { return FirstFat() + fatSectors; }
    std::size_t Total() const { return FirstDifat() + difatSectors; }
};

std::size_t DifatSectorsFor(std::size_t fatSectors) {
    if (fatSectors <= kHeaderFatSlots) return 0;
    // Rounds up with 127 ids per sector, as the last slot holds the link: 236 table sectors leave
    // 127 beyond the header and need one extension sector, 237 need two.
    return (fatSectors - kHeaderFatSlots + kIdsPerSector - 2) / (kIdsPerSector - 1);
}

// The allocation table must also map its own sectors and the extension
// sectors, so it grows until it covers every sector of the file.
Layout PlanLayout(std::size_t streamSize) {
    Layout layout;
    layout.streamSectors = (streamSize + kSectorSize - 1) / kSectorSize;
    layout.fatSectors = 1;
    // A stream of 100000 bytes takes 196 sectors: one table sector maps 128 of the 198 in total,
    // two map 256 and cover all 199. The loop ends because each step maps 128 more sectors but
    // adds at most two.
    for (;;) {
        layout.difatSectors = DifatSectorsFor(layout.fatSectors);
        if (layout.fatSectors * kIdsPerSector >= layout.Total()) return layout;
        ++layout.fatSectors;
    }
}

std::uint32_t Id(std::size_t sector) { return static_cast<std::uint32_t>(sector); }

void WriteHeader(Bytes& out, const Layout& layout) {
    static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (std::uint8_t b : kSignature) out.U8(b);
    out.Zeros(16);    // class id
    out.U16(0x003E);  // minor version
    out.U16(0x0003);  // major version: 512-byte sectors
    out.U16(0xFFFE);  // little-endian
    out.U16(9);       // sector size 2^9
    out.U16(6);       // mini sector size 2^6
    out.Zeros(6);
    out.U32(0);  // directory sectors: not counted in version 3
    out.U32(Id(layout.fatSectors));
    out.U32(Id(layout.Directory()));
    out.U32(0);  // transactions: none
    // Readers look for a stream shorter than this in the mini stream, which this file does not
    // have, so the stream must be at least this long.
    out.U32(kMiniStreamCutoff);
    out.U32(kEndOfChain);  // no mini allocation table
    out.U32(0);
    out.U32(layout.difatSectors ? Id(layout.FirstDifat()) : kEndOfChain);
    out.U32(Id(layout.difatSectors));
    for (std::size_t i = 0; i < kHeaderFatSlots; ++i) {
        out.U32(i < layout.fatSectors ? Id(layout.FirstFat() + i) : kFreeSector);
    }
}

// Writes 128 bytes, a quarter of a sector. The name may have at most 31 UTF-16 units, since its
// 64-byte field must also hold a closing zero, which the stored length counts: "Root Entry" gives
// 22.
void WriteDirectoryEntry(Bytes& out, std::u16string_view name, EntryType type, std::uint32_t child, std::uint32_t start,
                         std::uint32_t size) {
    for (char16_t c : name) out.U16(c);
    out.Zeros(64 - 2 * name.size());
    out.U16(static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    out.U8(type);
    out.U8(type == kEmpty ? 0 : 1);          // black: the tree has one node per level
    out.U32(kNoStream), out.U32(kNoStream);  // siblings
    out.U32(child);
    out.Zeros(16);  // class id
    out.U32(0);     // state
    out.Zeros(16);  // creation and modification times
    out.U32(start);
    out.U32(size);
    out.U32(0);
}

void WriteDirectory(Bytes& out, std::u16string_view streamName, std::size_t streamSize) {
    // Child 1 is the index of the stream's entry, so that entry has to come second.
    WriteDirectoryEntry(out, u"Root Entry", kRoot, 1, kEndOfChain, 0);
    WriteDirectoryEntry(out, streamName, kStream, kNoStream, 0, static_cast<std::uint32_t>(streamSize));
    for (int unused = 0; unused < 2; ++unused) WriteDirectoryEntry(out, u"", kEmpty, kNoStream, 0, 0);
}

void WriteFat(Bytes& out, const Layout& layout) {
    // Each entry names the sector that follows its own in a chain. With a stream of three sectors
    // the table reads 1, 2, end, end, table sector, then free entries.
    for (std::size_t sector = 0; sector < layout.fatSectors * kIdsPerSector; ++sector) {
        if (sector + 1 < layout.streamSectors) {
            out.U32(Id(sector + 1));
        } else if (sector < layout.FirstFat()) {
            out.U32(kEndOfChain);  // the stream's last sector, the directory
        } else if (sector < layout.FirstDifat()) {
            out.U32(kFatSector);
        } else if (sector < layout.Total()) {
            out.U32(kDifatSector);
        } else {
            out.U32(kFreeSector);
        }
    }
}

// Each extension sector lists further allocation table sectors and ends
// with the number of the next extension sector.
void WriteDifat(Bytes& out, const Layout& layout) {
    // Runs on across the extension sectors: the first lists table sectors 109 to 235, the next
    // starts at 236.
    std::size_t fat = kHeaderFatSlots;
    for (std::size_t i = 0; i < layout.difatSectors; ++i) {
        for (std::size_t slot = 0; slot + 1 < kIdsPerSector; ++slot, ++fat) {
            out.U32(fat < layout.fatSectors ? Id(layout.FirstFat() + fat) : kFreeSector);
        }
        out.U32(i + 1 < layout.difatSectors ? Id(layout.FirstDifat() + i + 1) : kEndOfChain);
    }
}

}  // namespace

std::vector<std::uint8_t> BuildCompoundFile(std::u16string_view streamName, const std::vector<std::uint8_t>& stream) {
    const Layout layout = PlanLayout(stream.size());
    std::vector<std::uint8_t> file;
    file.reserve(kSectorSize * (layout.Total() + 1));
    Bytes out(file);
    WriteHeader(out, layout);
    file.insert(file.end(), stream.begin(), stream.end());
    out.PadTo(kSectorSize * (1 + layout.streamSectors));
    WriteDirectory(out, streamName, stream.size());
    WriteFat(out, layout);
    WriteDifat(out, layout);
    return file;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) automation::Raise(automation::kSpreadsheetFailed, "cannot create the workbook file " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes buffered bytes and can fail too, so its result counts. The release keeps the
    // pointer from closing the file a second time; after a short write the pointer still owns it
    // and closes it.
    if (!written || std::fclose(file.release()) != 0) {
        automation::Raise(automation::kSpreadsheetFailed, "the workbook file was not written completely");
    }
}

}  // namespace sheetforge::xl::xls
