// The engine's progress observer by name during an export: it passes each
// report to the progress display, and holds the terminating signals once
// the saving phase begins (see TerminatingSignals.hpp).
#pragma once

#include "DispatchObject.hpp"
#include "ProgressDisplay.hpp"

class RunWatcher final : public automation::DispatchObject {
public:
    explicit RunWatcher(ProgressDisplay& display);

    // Progress(phase, percent), as the engine calls it.
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override;

private:
    ProgressDisplay& m_display;
};
