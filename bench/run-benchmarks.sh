#!/usr/bin/env bash
# Builds the benchmarks in Release, generates item-structure exports of 2,000
# and 20,000 items (fixed seed) in a temporary folder and runs the whole-export
# benchmark against its two floors (libxlsxwriter; zlib level 1 on one thread),
# then the largest export once more on two processors (taskset -c 0,1).
# Instruction counts (stable on a busy machine) come from a 500-item export
# under callgrind when valgrind is installed.
#
#     bench/run-benchmarks.sh [BUILD_DIR]       (default: build-bench)
#     SIZES="2000 20000" KIND=item-structure bench/run-benchmarks.sh
#     CALLGRIND=0 bench/run-benchmarks.sh       skip the instruction counts
#     XLS_ITEMS=1000 bench/run-benchmarks.sh    size of the .xls-vs-.xlsx save run
#     REPEAT=3 bench/run-benchmarks.sh          best of N rounds over all sizes
#     TWO_THREADS=0 bench/run-benchmarks.sh     skip the run on two processors
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
sizes=(${SIZES:-2000 20000})
kind="${KIND:-item-structure}"
python=/usr/bin/python3  # the system Python: the generator needs nothing else

case "$kind" in
  item-structure) space=STRUCTURE; object=Part ;;
  item-collection) space=COLLECTION; object=Part ;;
  doc-collection) space=COLLECTION; object=Document ;;
  folder-structure) space=STRUCTURE; object=Folder ;;
  *) echo "unknown KIND $kind" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHEETFORGE_BENCH=ON >/dev/null
cmake --build "$build" --target bench_export quillon -j"$(nproc)" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/sheetforge-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
dirs=()
for n in "${sizes[@]}"; do
  "$python" "$root/bench/generator/generate_export.py" --kind "$kind" --items "$n" --out "$work/$n"
  dirs+=("$work/$n")
done

status=0
# The targets are set for item structures; other kinds give figures only.
targets=()
[[ "$kind" == item-structure ]] || targets=(--no-targets)
"$build/bin/bench_export" --space "$space" --object "$object" --xls --repeat "${REPEAT:-3}" "${targets[@]}" "${dirs[@]}" || status=$?

# The save compresses on every processor it may use: the largest export on
# two of them, against its own target.
if [[ "${TWO_THREADS:-1}" != 0 ]] && command -v taskset >/dev/null && [[ $(nproc --all) -ge 2 ]]; then
  echo
  echo "The largest export on two processors (taskset -c 0,1):"
  taskset -c 0,1 "$build/bin/bench_export" --space "$space" --object "$object" --two-threads \
    --repeat "${REPEAT:-3}" "${targets[@]}" "${dirs[-1]}" || status=$?
fi

# A legacy workbook holds 65,536 rows: the .xls save is compared with the
# .xlsx save on an export small enough for it.
xls_items="${XLS_ITEMS:-1000}"
"$python" "$root/bench/generator/generate_export.py" --kind "$kind" --items "$xls_items" --out "$work/xls"
echo "Legacy .xls save beside the .xlsx save ($xls_items items):"
"$build/bin/bench_export" --space "$space" --object "$object" --xls --no-targets "$work/xls"

if [[ "${CALLGRIND:-1}" != 0 ]] && command -v valgrind >/dev/null; then
  "$python" "$root/bench/generator/generate_export.py" --kind "$kind" --items 500 --out "$work/cg"
  "$build/bin/bench_export" --space "$space" --object "$object" --callgrind "$work/cg"
fi
exit "$status"
