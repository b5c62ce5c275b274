/*
 * Collects the bytes minizip writes in a memory buffer and passes them to a file descriptor in
 * large blocks. Minizip calls the static functions through the table, and each finds its object
 * again through the opaque pointer. Write fills the buffer, and Flush empties it when it is full,
 * before a seek and at close. All of them share one sticky error code, which Fail sets.
 */
#include "PackageFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace sheetforge::xl {
namespace {

// Large enough that the compressed sheet reaches the disk in few calls.
constexpr std::size_t kBufferBytes = 1 << 20;

PackageFile& Self(voidpf opaque) { return *static_cast<PackageFile*>(opaque); }

}  // namespace

PackageFile::PackageFile() {
    m_functions.zopen64_file = &Open;
    m_functions.zread_file = &Read;
    m_functions.zwrite_file = &Write;
    m_functions.ztell64_file = &Tell;
    m_functions.zseek64_file = &Seek;
    m_functions.zclose_file = &Close;
    m_functions.zerror_file = &Error;
    // The table holds this object's address, so the object must outlive the zipFile opened with
    // it.
    m_functions.opaque = this;
    m_buffer.reserve(kBufferBytes);
}

PackageFile::~PackageFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool PackageFile::Fail(int error) {
    // Only the first error is kept; a zero becomes EIO, since zero means no failure.
    if (m_failure == 0) m_failure = error != 0 ? error : EIO;
    return false;
}

bool PackageFile::Flush() {
    if (m_failure) return false;
    const char* data = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        // A write that returns 0 would repeat forever, so it counts as a full disk.
        if (written <= 0) return Fail(written < 0 ? errno : ENOSPC);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    m_buffer.clear();
    return true;
}

voidpf PackageFile::Open(voidpf opaque, const void* fileName, int /*mode*/) {
    PackageFile& self = Self(opaque);
    self.m_fd = ::open(static_cast<const char*>(fileName), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (self.m_fd < 0) {
        self.Fail(errno);
        return nullptr;
    }
    return &self;
}

// Writing a new package never reads it back.
uLong PackageFile::Read(voidpf opaque, voidpf, void*, uLong) {
    Self(opaque).Fail(EBADF);
    return 0;
}

uLong PackageFile::Write(voidpf opaque, voidpf, const void* buffer, uLong size) {
    PackageFile& self = Self(opaque);
    if (self.m_failure) return 0;
    const char* data = static_cast<const char*>(buffer);
    for (uLong left = size; left > 0;) {
        // A full buffer is flushed only when more bytes come. With 6 bytes free, a write of 10
        // stores 6, flushes, then stores 4.
        if (self.m_buffer.size() == kBufferBytes && !self.Flush()) return 0;
        const std::size_t part = std::min<std::size_t>(left, kBufferBytes - self.m_buffer.size());
        self.m_buffer.insert(self.m_buffer.end(), data, data + part);
        data += part;
        left -= part;
    }
    self.m_position += size;
    return size;
}

ZPOS64_T PackageFile::Tell(voidpf opaque, voidpf) { return Self(opaque).m_position; }

long PackageFile::Seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    PackageFile& self = Self(opaque);
    // Buffered bytes belong at the old offset, and SEEK_CUR needs the descriptor to stand at
    // m_position.
    if (!self.Flush()) return -1;
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) whence = SEEK_CUR;
    if (origin == ZLIB_FILEFUNC_SEEK_END) whence = SEEK_END;
    const off_t at = ::lseek(self.m_fd, static_cast<off_t>(offset), whence);
    if (at < 0) return self.Fail(errno), -1;
    self.m_position = static_cast<std::uint64_t>(at);
    return 0;
}

int PackageFile::Close(voidpf opaque, voidpf) {
    PackageFile& self = Self(opaque);
    const bool flushed = self.Flush();
    // Clearing m_fd keeps the destructor from closing the descriptor again; it is closed even when
    // the flush failed.
    const int fd = std::exchange(self.m_fd, -1);
    if (::close(fd) != 0) self.Fail(errno);
    return flushed && self.m_failure == 0 ? 0 : -1;
}

int PackageFile::Error(voidpf opaque, voidpf) { return Self(opaque).m_failure; }

}  // namespace sheetforge::xl
