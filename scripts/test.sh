#!/usr/bin/env bash
# Sets up, builds and runs every test. Pass --sanitize to run them under
# AddressSanitizer and UndefinedBehaviorSanitizer, --clang to build them with
# clang.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
# The 100,000-item export (label "scale") runs in the main build only: its
# outcome does not depend on the compiler, and under the sanitizers it would
# take several times its memory and time.
exclude=()
case "${1:-}" in
  --sanitize) build_dir=build-sanitize; exclude=(-LE scale) ;;
  --clang) build_dir=build-clang; exclude=(-LE scale) ;;
esac
scripts/build.sh "$@"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "${JOBS:-$(nproc)}" "${exclude[@]}"
