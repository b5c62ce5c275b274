/*
 * Reaches run state and host settings through the calling thread's store; resets assign in place,
 * so held references stay valid but see fresh values.
 */
#include "RunState.hpp"

#include "ThreadContext.hpp"

namespace sheetforge {

RunState& ThisRun() { return ThisThread().run; }

LossCounts& RunLosses() { return ThisThread().run.losses; }

HostSettings& ThisHost() { return ThisThread().host; }

void StartRun() { ThisThread().run = RunState{}; }

void ResetRunState() {
    ThisThread().run = RunState{};
    ThisThread().host = HostSettings{};
}

}  // namespace sheetforge
