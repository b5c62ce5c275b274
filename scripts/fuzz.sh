#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz) and runs each one on its seed corpus
# tests/fuzz/corpus/<name>/ for the given number of seconds (default 30, at
# most 60), all at once. Fails when any target finds a crash, a leak, a
# timeout or running out of memory; the input that did it is kept in
# build-fuzz/fuzz-artifacts/.
#
#     scripts/fuzz.sh        # 30 s a target
#     scripts/fuzz.sh 10
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1 || seconds > 60)); then
  echo "usage: $0 [seconds 1..60]" >&2
  exit 2
fi

build_dir=build-fuzz
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSHEETFORGE_FUZZ=ON -DSHEETFORGE_SANITIZE=ON -DSHEETFORGE_TESTS=OFF -DSHEETFORGE_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build_dir" --target fuzz_targets -j "${JOBS:-$(nproc)}"

artifacts="$build_dir/fuzz-artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# New inputs go to a scratch corpus, so the seed corpus stays as committed.
run_target() {
  local name=$1 seeds=tests/fuzz/corpus/$1 options=()
  [[ -f tests/fuzz/$name.dict ]] && options+=("-dict=tests/fuzz/$name.dict")
  mkdir -p "$work/$name"
  "$build_dir/bin/fuzz_$name" "${options[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/$name" "$seeds" \
    >"$work/$name.log" 2>&1
}

names=()
for source in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  names+=("${name#fuzz_}")
done

declare -A pids
for name in "${names[@]}"; do
  run_target "$name" &
  pids[$name]=$!
done

failed=0
for name in "${names[@]}"; do
  if wait "${pids[$name]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "fuzz_$name: no findings in ${seconds} s (${execs:-?} runs)"
  else
    failed=1
    echo "fuzz_$name: FAILED" >&2
    tail -n 60 "$work/$name.log" >&2
  fi
done
exit "$failed"
