#include "ZipPackage.hpp"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "RuntimeError.hpp"

namespace sheetforge::xl {
namespace {

// Without zip64 sizes a part holds less than 4 GB.
constexpr std::uint64_t kMaxPartBytes = 0xFFFFFFFFull;

// Every part is dated 1980-01-01, the zip format's first day: the same
// workbook always gives the same bytes.
zip_fileinfo PartInfo() {
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    return info;
}

}  // namespace

ZipPackage::ZipPackage(const std::string& path) : m_path(path) {
    m_zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &m_file.Functions());
    if (!m_zip) Fail("creating the file");
}

ZipPackage::~ZipPackage() {
    if (m_zip) zipClose(m_zip, nullptr);  // closes the file; the result no longer matters
}

void ZipPackage::Fail(std::string_view what) const {
    std::string reason = "storing the workbook \"" + m_path + "\" failed: " + std::string(what);
    if (!m_part.empty()) reason += " (part " + m_part + ")";
    if (m_file.Failure() != 0) reason += ": " + std::string(std::strerror(m_file.Failure()));
    automation::Raise(automation::kSpreadsheetFailed, reason);
}

void ZipPackage::Check(int result, std::string_view what) const {
    if (result != ZIP_OK || m_file.Failure() != 0) Fail(what);
}

void ZipPackage::BeginPart(std::string_view name, int level, bool large) {
    m_part = name;
    m_large = large;
    m_partStart = m_file.Position();
    const zip_fileinfo info = PartInfo();
    Check(zipOpenNewFileInZip4_64(m_zip, m_part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level,
                                  /*raw=*/1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, large ? 1 : 0),
          "starting a part");
}

void ZipPackage::WriteDeflated(std::string_view bytes) {
    constexpr std::size_t kMaxWrite = 1u << 30;
    while (!bytes.empty()) {
        const std::size_t part = std::min(bytes.size(), kMaxWrite);
        Check(zipWriteInFileInZip(m_zip, bytes.data(), static_cast<unsigned>(part)), "writing");
        bytes.remove_prefix(part);
    }
}

void ZipPackage::EndPart(std::uint32_t crc, std::uint64_t size) {
    // Only the local header of a part can lack room for its sizes; offsets
    // past 4 GB go into the central directory, which minizip extends itself.
    if (!m_large && (size >= kMaxPartBytes || m_file.Position() - m_partStart >= kMaxPartBytes))
        Fail("the part is larger than 4 GB, which its header cannot state");
    Check(zipCloseFileInZipRaw64(m_zip, size, crc), "ending a part");
    m_part.clear();
}

void ZipPackage::Close() {
    void* zip = std::exchange(m_zip, nullptr);
    Check(zipClose(zip, nullptr), "closing the file");
}

}  // namespace sheetforge::xl
