#!/usr/bin/env bash
# Builds the engine and the reliability tests under ThreadSanitizer
# (build-tsan) and runs the concurrency tests: eight threads of twenty
# exports each must give the sequential results without a data race. The
# tests of the parallel deflate stream that saves a workbook run there too.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-tsan
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHEETFORGE_TESTS=ON -DSHEETFORGE_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build_dir" --target reliability_tests xlsx_tests -j "${JOBS:-$(nproc)}"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$build_dir/bin/reliability_tests" --gtest_filter='Concurrency.*'
"$build_dir/bin/xlsx_tests" --gtest_filter='ParallelDeflate.*:XlsxWrite.ThePartsDoNotDependOnTheThreads'
