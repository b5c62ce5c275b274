#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/). Pass --sanitize for an
# AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/.
# Tests and benchmarks are built too; JOBS=N limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
build_dir=${BUILD_DIR:-build}
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=ON
  build_dir=${BUILD_DIR:-build-sanitize}
fi

scripts/setup.sh
cmake -S . -B "$build_dir" -DSHEETFORGE_SANITIZE=$sanitize -DSHEETFORGE_TESTS=ON -DSHEETFORGE_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
