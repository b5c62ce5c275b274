// Gridmint's progress display: the engine's observer by name. On a terminal
// it shows the phase and its percentage on one line of standard error, once
// the run has taken longer than a second, and clears that line at the end.
// Anywhere else it shows nothing.
//
//     auto display = std::make_shared<ProgressDisplay>(isatty(STDERR_FILENO));
//     engine->Invoke("SetProgressObserver", ...display...);
//     ... ParseMain ...
//     display->Clear();
#pragma once

#include "DispatchObject.hpp"

#include <chrono>
#include <string>
#include <string_view>

class ProgressDisplay final : public automation::DispatchObject {
public:
    explicit ProgressDisplay(bool terminal);

    // Progress(phase, percent), as the engine calls it.
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override;

    // Removes the line shown, so that later messages start on a clean line.
    void Clear();

private:
    void Show(std::string_view phase, long percent);

    bool m_terminal;
    std::chrono::steady_clock::time_point m_start;
    std::string m_shown;
};
