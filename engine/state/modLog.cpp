#include "modLog.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "modGlobals.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sheetforge {
namespace {

namespace fs = std::filesystem;

// Opens the log for appending: created when missing (its folder too), taken
// only when it is a regular file. Never blocks: a FIFO without a reader is
// refused at once, one with a reader is refused by its type. -1 and errno
// set when the log cannot be used.
int OpenLog(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0644);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        fd = ::open(path.c_str(), kFlags, 0644);
    }
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The reason a line could not be appended, and the line itself, on stderr:
// one write, so lines of parallel runs do not mix there either.
void WriteToStderr(std::string_view sLine, std::string_view sFile, int error) {
    std::string text = "Sheetforge: cannot append to the log \"";
    text.append(sFile).append("\" (");
    text.append(sFile.empty() ? "no log path" : error == EINVAL ? "not a regular file" : std::strerror(error));
    text.append("): ").append(sLine).append("\n");
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

void LogError(std::string_view sMessage, std::string_view sSource, bool bErrInfo) {
    std::string line(sMessage);
    if (bErrInfo) {
        const automation::ErrInfo& err = automation::Err();
        line += err.Description;
        line += ' ';
        line += std::to_string(err.Number);
        line += ' ';
        line += NowText();
        line += " in ";
        line += sSource;
    } else {
        line += ' ';
        line += NowText();
    }
    AppendLog(line, ThisRun().context.g_sLogFile);
}

void AppendLog(std::string_view sLine, std::string_view sFile) {
    const int fd = sFile.empty() ? -1 : OpenLog(std::string(sFile));
    if (fd < 0) {
        WriteToStderr(sLine, sFile, errno);
        return;
    }
    std::string record;
    record.reserve(sLine.size() + 2);
    record.append(sLine).append("\r\n");
    // One write in append mode: the line lands whole, after whatever other
    // writers appended.
    const ssize_t written = ::write(fd, record.data(), record.size());
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(record.size())) {
        WriteToStderr(sLine, sFile, written < 0 ? error : ENOSPC);
        return;
    }
    if (sFile == ThisRun().context.g_sLogFile) ThisRun().context.appendedLines.emplace_back(sLine);
}

}  // namespace sheetforge
