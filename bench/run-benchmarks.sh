#!/usr/bin/env bash
# Builds the benchmarks in Release, generates item-structure exports of 2,000,
# 20,000 and 100,000 items (fixed seed) in a temporary folder and runs the
# whole-export benchmark against its floors (zlib level 1 on one thread, the
# one the targets are set against; libxlsxwriter, reported beside it): every
# size on 7 processors (CPUs 0-6, as taskset -c 0-6, when the machine has
# more), the 20,000-item export once more on two (CPUs 0,1), a 1,000-item
# export saved as legacy .xls beside .xlsx, and, when valgrind is installed,
# the instruction counts of a 500-item export under callgrind. One table of
# every figure ends the run, then the targets; the exit status is 1 when a
# target is missed (each missed one is named).
#
#     bench/run-benchmarks.sh [BUILD_DIR]        (default: build-bench)
#     SIZES="2000 20000 100000" KIND=item-structure bench/run-benchmarks.sh
#     REPEAT=3 bench/run-benchmarks.sh           best of N rounds over all sizes
#     PROCESSORS=7 bench/run-benchmarks.sh       processors of the main measurement
#     TWO_PROCESSORS=0 bench/run-benchmarks.sh   skip the run on two processors
#     LIBRARY_FLOOR_ITEMS=20000 bench/run-benchmarks.sh
#                                                the libxlsxwriter floor only up to this size
#                                                (it takes over 10 s a round at 100,000 items;
#                                                0 measures it at every size)
#     XLS_ITEMS=1000 bench/run-benchmarks.sh     size of the .xls-vs-.xlsx save run (0 skips it)
#     CALLGRIND=0 bench/run-benchmarks.sh        skip the instruction counts
#     JOBS=4 bench/run-benchmarks.sh             build jobs
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
sizes=(${SIZES:-2000 20000 100000})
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
cmake --build "$build" --target bench_export quillon -j"${JOBS:-4}" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/sheetforge-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
generate() {  # items folder
  "$python" "$root/bench/generator/generate_export.py" --kind "$kind" --items "$1" --out "$2"
}

args=(--space "$space" --object "$object" --repeat "${REPEAT:-3}" --processors "${PROCESSORS:-7}"
      --library-floor-items "${LIBRARY_FLOOR_ITEMS:-20000}")
# The targets are set for item structures; other kinds give figures only.
[[ "$kind" == item-structure ]] || args+=(--no-targets)
dirs=()
for n in "${sizes[@]}"; do
  generate "$n" "$work/$n"
  dirs+=("$work/$n")
done

# The save compresses on every processor it may use: the 20,000-item export
# (else the largest) once more on two of them, against its own target.
if [[ "${TWO_PROCESSORS:-1}" != 0 ]] && [[ $(nproc --all) -ge 2 ]]; then
  two="${dirs[-1]}"
  for n in "${sizes[@]}"; do [[ "$n" == 20000 ]] && two="$work/$n"; done
  args+=(--two-processors "$two")
fi

# A legacy workbook holds 65,536 rows: the .xls save is compared with the
# .xlsx save on an export small enough for it.
if [[ "${XLS_ITEMS:-1000}" != 0 ]]; then
  generate "${XLS_ITEMS:-1000}" "$work/xls"
  args+=(--legacy-save "$work/xls")
fi

# Instruction counts hold on a busy machine.
if [[ "${CALLGRIND:-1}" != 0 ]] && command -v valgrind >/dev/null; then
  generate 500 "$work/cg"
  args+=(--callgrind "$work/cg")
fi

status=0
"$build/bin/bench_export" "${args[@]}" "${dirs[@]}" || status=$?
exit "$status"
