#include "ZlibFloor.hpp"

#include <pugixml.hpp>
#include <unzip.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace sheetforge::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct UnzipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

}  // namespace

ZlibFloor::ZlibFloor(const std::string& workbookPath) {
    std::unique_ptr<void, UnzipCloser> zip(unzOpen64(workbookPath.c_str()));
    if (!zip || unzLocateFile(zip.get(), "xl/worksheets/sheet1.xml", 1) != UNZ_OK ||
        unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        throw std::runtime_error("no sheet in " + workbookPath);
    }
    char buffer[1 << 16];
    for (int read; (read = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0;) m_sheetXml.append(buffer, static_cast<std::size_t>(read));
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK)
        throw std::runtime_error("the sheet of " + workbookPath + " is damaged");
}

// Kept out of line, so that callgrind can collect exactly this call.
[[gnu::noinline]] ZlibFloorTimes ZlibFloor::Run(const std::string& exportPath) const {
    ZlibFloorTimes times;
    Clock::time_point start = Clock::now();
    {
        pugi::xml_document doc;
        if (!doc.load_file(exportPath.c_str())) return times;
    }
    times.loading = SecondsSince(start);

    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return times;
    std::string out(deflateBound(&stream, static_cast<uLong>(m_sheetXml.size())), '\0');
    start = Clock::now();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_sheetXml.data()));
    stream.avail_in = static_cast<uInt>(m_sheetXml.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int code = deflate(&stream, Z_FINISH);
    times.compressedBytes = stream.total_out;
    deflateEnd(&stream);
    times.deflate = SecondsSince(start);
    times.done = code == Z_STREAM_END;
    return times;
}

}  // namespace sheetforge::bench
