#include "RunLog.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "RunState.hpp"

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
// only when it is a regular file and no symbolic link (one would lead the
// run's lines into a file of someone's choosing). Never blocks: a FIFO
// without a reader is refused at once, one with a reader is refused by its
// type. -1 and errno set when the log cannot be used.
int OpenLog(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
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
void WriteToStderr(std::string_view lineText, std::string_view file, int error) {
    std::string text = "Sheetforge: cannot append to the log \"";
    text.append(file).append("\" (");
    text.append(file.empty()      ? "no log path"
                : error == EINVAL ? "not a regular file"
                : error == ELOOP  ? "a symbolic link"
                                  : std::strerror(error));
    text.append("): ").append(lineText).append("\n");
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

void LogError(std::string_view message, std::string_view source, bool errInfo) {
    std::string line(message);
    if (errInfo) {
        const automation::ErrInfo& err = automation::Err();
        line += err.Description;
        line += ' ';
        line += std::to_string(err.Number);
        line += ' ';
        line += NowText();
        line += " in ";
        line += source;
    } else if (!ThisRun().context.captureLog) {
        // A check reports the entry without the moment it was made.
        line += ' ';
        line += NowText();
    }
    AppendLog(line, ThisRun().context.logFile);
}

void AppendLog(std::string_view lineText, std::string_view file) {
    // A check writes nothing: what a run would log becomes its report.
    if (ThisRun().context.captureLog) {
        ThisRun().context.appendedLines.emplace_back(lineText);
        return;
    }
    const int fd = file.empty() ? -1 : OpenLog(std::string(file));
    if (fd < 0) {
        WriteToStderr(lineText, file, errno);
        return;
    }
    std::string record;
    record.reserve(lineText.size() + 2);
    record.append(lineText).append("\r\n");
    // One write in append mode: the line lands whole, after whatever other
    // writers appended.
    const ssize_t written = ::write(fd, record.data(), record.size());
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(record.size())) {
        WriteToStderr(lineText, file, written < 0 ? error : ENOSPC);
        return;
    }
    if (file == ThisRun().context.logFile) ThisRun().context.appendedLines.emplace_back(lineText);
}

void AppendRunLog(std::string_view line) { AppendLog(line, ThisRun().context.logFile); }

}  // namespace sheetforge
