#include "ProgressDisplay.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <iostream>

namespace {

// A short run finishes before anyone would look at a progress line.
constexpr std::chrono::milliseconds kQuietStart{1000};

// Carriage return, then "erase to the end of the line".
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kEraseLine = "\x1b[K";
constexpr char kClearLine[] = "\r\x1b[K";

// Columns of a terminal that does not say how wide it is.
constexpr std::size_t kUsualColumns = 80;

// Whether a line stands on the terminal now, for a signal handler.
std::atomic<bool> g_lineShown{false};

std::string_view PhaseText(std::string_view phase) {
    if (phase == "reading") return "reading the export";
    if (phase == "building") return "building the sheet";
    if (phase == "saving") return "saving the workbook";
    return phase;
}

std::size_t TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kUsualColumns;
}

// The line cut to fewer characters than the terminal has columns: a line
// filling the last column would wrap on some terminals.
std::string CutToWidth(std::string line, std::size_t columns) {
    const std::size_t limit = columns > 1 ? columns - 1 : 1;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const bool startsCharacter = (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > limit) {
            line.resize(at);
            break;
        }
    }
    return line;
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool terminal) : m_terminal(terminal), m_start(std::chrono::steady_clock::now()) {}

void ProgressDisplay::Show(std::string_view phase, long percent) {
    if (!m_terminal || std::chrono::steady_clock::now() - m_start < kQuietStart) return;
    std::string line = "gridmint: ";
    line.append(PhaseText(phase)).append(" ").append(std::to_string(percent)).append("%");
    line = CutToWidth(std::move(line), TerminalColumns());
    if (line == m_shown) return;
    m_shown = std::move(line);
    std::cerr << kLineStart << m_shown << kEraseLine << std::flush;
    g_lineShown.store(true);
}

void ProgressDisplay::Clear() {
    if (m_shown.empty()) return;
    g_lineShown.store(false);
    std::cerr << kLineStart << kEraseLine << std::flush;
    m_shown.clear();
}

void ProgressDisplay::ClearAfterSignal() noexcept {
    if (!g_lineShown.exchange(false)) return;
    if (::write(STDERR_FILENO, kClearLine, sizeof kClearLine - 1) < 0) return;  // nothing more a handler can do
}
