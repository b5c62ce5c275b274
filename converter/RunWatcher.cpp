/*
 * Answers the single by-name call Progress with exactly two arguments; another name raises
 * kNotSupported before the arguments are looked at.
 */
#include "RunWatcher.hpp"

#include "MethodName.hpp"
#include "RuntimeError.hpp"
#include "TerminatingSignals.hpp"

RunWatcher::RunWatcher(ProgressDisplay& display) : m_display(display) {}

automation::Variant RunWatcher::Invoke(std::string_view name, std::span<automation::Variant> args) {
    if (!automation::SameMethodName(name, "Progress")) automation::Raise(automation::kNotSupported, name);
    automation::RequireArgumentCount(args, 2);
    // A repeated saving report asks for the hold again, which returns at once when already
    // holding.
    const std::string phase = args[0].AsString();
    // The workbook is renamed into place within this phase.
    if (phase == "saving") HoldTerminatingSignals();
    m_display.Show(phase, static_cast<long>(args[1].AsLong()));
    return {};
}
