/*
 * Measures a lower bound for an export: loading its XML with pugixml plus deflating the workbook's
 * sheets with zlib. The constructor unzips the worksheets into memory up front, so that Run times
 * neither the unzipping nor the disk reads of the workbook. Run then takes the two times one after
 * the other and sets done only when both steps succeeded.
 */
#include "ZlibFloor.hpp"

#include <pugixml.hpp>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace sheetforge::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Lets unique_ptr close the archive on each way out of the constructor, the throws included.
struct UnzipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

// xl/worksheets/sheetN.xml, not the relationships beside them.
bool IsWorksheet(std::string_view name) {
    constexpr std::string_view folder = "xl/worksheets/sheet", extension = ".xml";
    // The strict ">" asks for at least one character between the two parts:
    // "xl/worksheets/sheet1.xml" passes, "xl/worksheets/sheet.xml" does not.
    return name.size() > folder.size() + extension.size() && name.substr(0, folder.size()) == folder &&
           name.substr(name.size() - extension.size()) == extension;
}

}  // namespace

ZlibFloor::ZlibFloor(const std::string& workbookPath) {
    std::unique_ptr<void, UnzipCloser> zip(unzOpen64(workbookPath.c_str()));
    if (!zip) throw std::runtime_error("cannot open " + workbookPath);
    for (int entry = unzGoToFirstFile(zip.get()); entry == UNZ_OK; entry = unzGoToNextFile(zip.get())) {
        char name[256];
        if (unzGetCurrentFileInfo64(zip.get(), nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (!IsWorksheet(name)) continue;
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) throw std::runtime_error("cannot read " + std::string(name));
        std::string& xml = m_sheetXml.emplace_back();
        char buffer[1 << 16];
        // A read returns the number of bytes, 0 at the end of the entry and a negative code on an
        // error; the last two end the loop.
        for (int read; (read = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0;)
            xml.append(buffer, static_cast<std::size_t>(read));
        // minizip compares the CRC when an entry that was read to its end is closed, so damaged
        // data shows up here and not in the reads.
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK)
            throw std::runtime_error(std::string(name) + " of " + workbookPath + " is damaged");
    }
    if (m_sheetXml.empty()) throw std::runtime_error("no sheet in " + workbookPath);
}

std::size_t ZlibFloor::SheetXmlBytes() const {
    std::size_t bytes = 0;
    for (const std::string& xml : m_sheetXml) bytes += xml.size();
    return bytes;
}

// Kept out of line, so that callgrind can collect exactly this call.
[[gnu::noinline]] ZlibFloorTimes ZlibFloor::Run(const std::string& exportPath) const {
    ZlibFloorTimes times;
    Clock::time_point start = Clock::now();
    {
        // The inner scope destroys the document before the clock is read, so freeing the tree
        // counts as part of loading.
        pugi::xml_document doc;
        // A failed load returns with done still false and both times 0.
        if (!doc.load_file(exportPath.c_str())) return times;
    }
    times.loading = SecondsSince(start);

    // The output room is made before the clock starts: a writer streams to
    // its file and needs none.
    std::size_t largest = 0;
    for (const std::string& xml : m_sheetXml) largest = std::max(largest, xml.size());
    // Room for the largest sheet does for each of them: Deflate starts at the front of the buffer
    // again, and only the compressed size is kept.
    std::string out(compressBound(static_cast<uLong>(largest)), '\0');
    start = Clock::now();
    for (const std::string& xml : m_sheetXml) {
        const std::size_t compressed = Deflate(xml, out);
        // Here loading is already set and compressedBytes may hold the sheets before this one, so
        // callers have to look at done before using the figures.
        if (compressed == 0) return times;
        times.compressedBytes += compressed;
    }
    times.deflate = SecondsSince(start);
    times.done = true;
    return times;
}

// One sheet as a zip entry would hold it: a raw deflate stream. Its size; 0 when zlib failed.
std::size_t ZlibFloor::Deflate(const std::string& xml, std::string& out) {
    z_stream stream{};
    // The negative window size asks for raw deflate, without zlib's header and checksum, as zip
    // entries store it.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
    stream.avail_in = static_cast<uInt>(xml.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Input and output are handed over whole, so one call with Z_FINISH has to reach Z_STREAM_END;
    // any other code means the stream is incomplete and counts as a failure.
    const int code = deflate(&stream, Z_FINISH);
    const std::size_t compressed = stream.total_out;
    deflateEnd(&stream);
    return code == Z_STREAM_END ? compressed : 0;
}

}  // namespace sheetforge::bench
