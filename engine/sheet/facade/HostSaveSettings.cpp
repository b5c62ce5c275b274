#include "HostSaveSettings.hpp"

#include <atomic>

namespace sheetforge::xl {
namespace {

// Set by the host, read by the saves of every thread.
std::atomic<unsigned> g_saveThreads{0};

}  // namespace

void SetHostSaveThreads(unsigned threads) { g_saveThreads.store(threads, std::memory_order_relaxed); }

unsigned HostSaveThreads() { return g_saveThreads.load(std::memory_order_relaxed); }

}  // namespace sheetforge::xl
