// The file a workbook package is written into, as minizip's I/O functions:
// buffered writes on a file descriptor, each one checked. The first failed
// write, seek or close is kept with its errno, every later call fails, and
// the package writer reports it; nothing is lost silently on a full disk.
//
//     PackageFile file(path);
//     zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &file.Functions());
//     ...
//     if (file.Failure()) ...  // errno of what failed
#pragma once

#include <ioapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sheetforge::xl {

class PackageFile {
public:
    PackageFile();
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // The functions minizip is given; they refer to this object.
    zlib_filefunc64_def& Functions() { return m_functions; }

    // errno of the first failure; 0 while everything succeeded.
    int Failure() const { return m_failure; }
    // The offset the next byte is written at.
    std::uint64_t Position() const { return m_position; }

private:
    static voidpf Open(voidpf opaque, const void* fileName, int mode);
    static uLong Read(voidpf opaque, voidpf stream, void* buffer, uLong size);
    static uLong Write(voidpf opaque, voidpf stream, const void* buffer, uLong size);
    static ZPOS64_T Tell(voidpf opaque, voidpf stream);
    static long Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
    static int Close(voidpf opaque, voidpf stream);
    static int Error(voidpf opaque, voidpf stream);

    bool Flush();
    bool Fail(int error);

    zlib_filefunc64_def m_functions{};
    int m_fd = -1;
    int m_failure = 0;
    std::uint64_t m_position = 0;  // of the next byte written
    std::vector<char> m_buffer;    // written at m_position - m_buffer.size()
};

}  // namespace sheetforge::xl
