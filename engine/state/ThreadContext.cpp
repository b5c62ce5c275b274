/*
 * Builds each thread's store on that thread's first call.
 */
#include "ThreadContext.hpp"

namespace sheetforge {

ThreadContext& ThisThread() {
    thread_local ThreadContext context;
    return context;
}

}  // namespace sheetforge
