#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/), warnings as errors.
# Pass --sanitize for an AddressSanitizer + UndefinedBehaviorSanitizer build
# in build-sanitize/, --clang for a build with clang in build-clang/.
# Tests and benchmarks are built too; JOBS=N limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
build_dir=${BUILD_DIR:-build}
compilers=()
case "${1:-}" in
  --sanitize) sanitize=ON; build_dir=${BUILD_DIR:-build-sanitize} ;;
  --clang) build_dir=${BUILD_DIR:-build-clang}; compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14) ;;
esac

scripts/setup.sh
cmake -S . -B "$build_dir" "${compilers[@]}" -DSHEETFORGE_SANITIZE=$sanitize -DSHEETFORGE_WERROR=ON \
  -DSHEETFORGE_TESTS=ON -DSHEETFORGE_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
