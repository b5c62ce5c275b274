#include "TerminatingSignals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Running: a signal ends gridmint at once. Holding: it is kept for later.
// Ending: a handler (perhaps on another thread) is ending gridmint.
enum HandlingState : int { kRunning, kHolding, kEnding };

std::atomic<int> g_state{kRunning};
std::atomic<int> g_heldSignal{0};
SignalSafeAction g_removeTemporaryFiles = nullptr;
SignalSafeAction g_clearProgressLine = nullptr;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler changes the state");

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void EndBySignal(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::raise(signalNumber);
    // Inside its handler the signal is blocked: unblocking delivers it.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signalNumber);
}

extern "C" void OnTerminatingSignal(int signalNumber) {
    const int savedErrno = errno;
    if (g_removeTemporaryFiles) g_removeTemporaryFiles();
    int state = kRunning;
    if (g_state.compare_exchange_strong(state, kEnding)) {
        if (g_clearProgressLine) g_clearProgressLine();
        EndBySignal(signalNumber);
    }
    if (state == kHolding) {
        int none = 0;
        g_heldSignal.compare_exchange_strong(none, signalNumber);
    }
    errno = savedErrno;
}

}  // namespace

void IgnoreWriteSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

void InstallTerminatingSignalHandlers(SignalSafeAction removeTemporaryFiles, SignalSafeAction clearProgressLine) {
    g_removeTemporaryFiles = removeTemporaryFiles;
    g_clearProgressLine = clearProgressLine;
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    // A held signal must not break the run's system calls.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kTerminatingSignals) sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : kTerminatingSignals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void HoldTerminatingSignals() {
    int state = kRunning;
    if (g_state.compare_exchange_strong(state, kHolding) || state == kHolding) return;
    // A handler on another thread is ending gridmint already.
    for (;;) ::pause();
}

int HeldSignal() { return g_heldSignal.load(); }

void EndByHeldSignal() { EndBySignal(g_heldSignal.load()); }
