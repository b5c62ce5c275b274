// Checks shared by the fuzz targets. A broken expectation aborts, which
// libFuzzer reports as a crash with the input that caused it.
#pragma once

#include "RuntimeError.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

inline void Require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "expectation failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// Runs a call that may fail with the engine's runtime error and nothing
// else; returns the error number, 0 when it succeeded.
template <class F>
long ExpectOnlyRuntimeErrors(F&& call) {
    try {
        call();
        return 0;
    } catch (const automation::RuntimeError& error) {
        Require(error.Number() != 0, "a runtime error carries a number");
        return error.Number();
    }
}
