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

std::string_view PhaseText(std::string_view sPhase) {
    if (sPhase == "reading") return "reading the export";
    if (sPhase == "building") return "building the sheet";
    if (sPhase == "saving") return "saving the workbook";
    return sPhase;
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool bTerminal)
    : m_bTerminal(bTerminal), m_start(std::chrono::steady_clock::now()) {}

automation::Variant ProgressDisplay::Invoke(std::string_view name, std::span<automation::Variant> args) {
    if (!automation::SameMethodName(name, "Progress")) automation::Raise(automation::kNotSupported, name);
    automation::RequireArgumentCount(args, 2);
    Show(args[0].AsString(), static_cast<long>(args[1].AsLong()));
    return {};
}

void ProgressDisplay::Show(std::string_view sPhase, long lPercent) {
    if (!m_bTerminal || std::chrono::steady_clock::now() - m_start < kQuietStart) return;
    std::string sLine = "gridmint: ";
    sLine.append(PhaseText(sPhase)).append(" ").append(std::to_string(lPercent)).append("%");
    if (sLine == m_sShown) return;
    m_sShown = std::move(sLine);
    std::cerr << kLineStart << m_sShown << kEraseLine << std::flush;
}

void ProgressDisplay::Clear() {
    if (m_sShown.empty()) return;
    std::cerr << kLineStart << kEraseLine << std::flush;
    m_sShown.clear();
}
