#include "modLog.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "modGlobals.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace sheetforge {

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
    if (sFile.empty()) return;
    std::string path(sFile);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string record;
    record.reserve(sLine.size() + 2);
    record.append(sLine).append("\r\n");
    // One write in append mode: the line lands whole, after whatever other
    // writers appended. A short write (disk full) is lost silently.
    [[maybe_unused]] ssize_t written = ::write(fd, record.data(), record.size());
    ::close(fd);
}

}  // namespace sheetforge
