#include "ProgressDisplay.hpp"

#include "MethodName.hpp"
#include "RuntimeError.hpp"

#include <iostream>

namespace {

// A short run finishes before anyone would look at a progress line.
constexpr std::chrono::milliseconds kQuietStart{1000};

// Carriage return, then "erase to the end of the line".
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kEraseLine = "\x1b[K";

std::string_view PhaseText(std::string_view phase) {
    if (phase == "reading") return "reading the export";
    if (phase == "building") return "building the sheet";
    if (phase == "saving") return "saving the workbook";
    return phase;
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool terminal) : m_terminal(terminal), m_start(std::chrono::steady_clock::now()) {}

automation::Variant ProgressDisplay::Invoke(std::string_view name, std::span<automation::Variant> args) {
    if (!automation::SameMethodName(name, "Progress")) automation::Raise(automation::kNotSupported, name);
    automation::RequireArgumentCount(args, 2);
    Show(args[0].AsString(), static_cast<long>(args[1].AsLong()));
    return {};
}

void ProgressDisplay::Show(std::string_view phase, long percent) {
    if (!m_terminal || std::chrono::steady_clock::now() - m_start < kQuietStart) return;
    std::string line = "gridmint: ";
    line.append(PhaseText(phase)).append(" ").append(std::to_string(percent)).append("%");
    if (line == m_shown) return;
    m_shown = std::move(line);
    std::cerr << kLineStart << m_shown << kEraseLine << std::flush;
}

void ProgressDisplay::Clear() {
    if (m_shown.empty()) return;
    std::cerr << kLineStart << kEraseLine << std::flush;
    m_shown.clear();
}
