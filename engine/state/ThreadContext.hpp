// Everything the engine keeps per thread, in one store: the run on the
// thread, the host's settings for its following runs, the progress observer
// and the last report, and the user data root once found. Each part is
// reached through the functions of its own module (ThisRun, ThisHost,
// SetProgressObserver, UserDataRoot); only they refer into this store.
//
// The current runtime error (automation::Err) is kept by the automation
// layer itself: that layer lies below the engine and serves the grouping
// library and the command line as well.
#pragma once

#include "Progress.hpp"
#include "RunState.hpp"

#include <string>

namespace sheetforge {

struct ThreadContext {
    RunState run;
    HostSettings host;
    ProgressState progress;
    std::string userDataRoot;  // ends with "/"; "" until found
};

// This thread's store.
ThreadContext& ThisThread();

}  // namespace sheetforge
