// Gridmint's progress display. On a terminal it shows the phase and its
// percentage on one line of standard error, once the run has taken longer
// than a second, cut to the terminal's width so that it never wraps, and
// clears that line at the end. Anywhere else it shows nothing.
//
//     ProgressDisplay display(isatty(STDERR_FILENO));
//     ... display.Show("reading", 50) as the engine reports ...
//     display.Clear();
#pragma once

#include <chrono>
#include <string>
#include <string_view>

class ProgressDisplay final {
public:
    explicit ProgressDisplay(bool terminal);

    // phase as the engine names it ("reading", "building", "saving").
    void Show(std::string_view phase, long percent);

    // Removes the line shown, so that later messages start on a clean line.
    void Clear();

    // Clear for a signal handler: async-signal-safe.
    static void ClearAfterSignal() noexcept;

private:
    bool m_terminal;
    std::chrono::steady_clock::time_point m_start;
    std::string m_shown;
};
