// The zip container of a workbook, written through minizip. Parts arrive
// already deflated (raw deflate, with their CRC and size), so that they can
// be compressed on several threads; minizip writes the headers and the
// central directory.
//
//     ZipPackage zip(temporaryPath);
//     zip.BeginPart("xl/workbook.xml", level);
//     zip.WriteDeflated(bytes);            // as often as needed
//     zip.EndPart(crc, size);
//     zip.Close();                         // the file is complete only now
//
// Every step raises 1004 when minizip or the file fails (a full disk
// included), naming the part and the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "PackageFile.hpp"

namespace sheetforge::xl {

class ZipPackage {
public:
    // Creates (or truncates) the file at path.
    explicit ZipPackage(const std::string& path);
    // A package not closed is abandoned half-written: the caller removes it.
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // `level` only goes into the part's header (deflate's speed flags). A
    // part that may reach 4 GB (its size, or the package's end) is `large`:
    // its headers carry zip64 sizes; the others stay as small as they can.
    void BeginPart(std::string_view name, int level, bool large = false);
    void WriteDeflated(std::string_view bytes);
    void EndPart(std::uint32_t crc, std::uint64_t size);
    void Close();

private:
    [[noreturn]] void Fail(std::string_view what) const;
    void Check(int result, std::string_view what) const;

    std::string m_path;
    std::string m_part;  // the part being written, for the messages
    bool m_large = false;
    std::uint64_t m_partStart = 0;  // where its local header begins
    PackageFile m_file;
    void* m_zip = nullptr;
};

}  // namespace sheetforge::xl
