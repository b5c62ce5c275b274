#!/usr/bin/env bash
# The first command: installs what building and running need (compiler,
# CMake, pugixml, minizip, zlib), builds the two libraries and gridmint, and
# turns the shipped example export into a workbook under out/example/. The
# build's output goes to a log file, shown only when the build fails.
# JOBS=N limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh cmake g++ make pkg-config libpugixml-dev libminizip-dev zlib1g-dev
build_dir=${BUILD_DIR:-build}
mkdir -p "$build_dir"
build_log="$build_dir/run-example.log"
echo "Building the libraries and gridmint (log: $build_log)"
# An existing build folder keeps its options (scripts/test.sh switches the
# tests on); only gridmint and the two libraries it loads are built.
if ! { cmake -S . -B "$build_dir" && cmake --build "$build_dir" --target gridmint -j "${JOBS:-$(nproc)}"; } \
  >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "The build failed; its output is above and in $build_log" >&2
  exit 1
fi
bin=$build_dir/bin

out=${EXAMPLE_OUT:-out/example}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp examples/item-structure.xml "$out/"
# The log goes to the export folder below APPDATA; keep it beside the output.
export APPDATA="$out/appdata"
mkdir -p "$APPDATA/Corvane/Addin Modules/Bundlery/Export"

status=0
workbook=$("$bin/gridmint" "$out/item-structure.xml;$PWD/examples/config.xml;jdoe;PKG-1001;PRJ-7;STRUCTURE;Part;Standard BOM") || status=$?
log="$APPDATA/Corvane/Addin Modules/Bundlery/Export/ExportExcel.log"
if [[ $status -eq 0 ]]; then
  echo "Workbook: $workbook"
  echo "Open it with a spreadsheet program (libreoffice --calc '$workbook'); scripts/render-example.sh renders it to PDF and PNG."
else
  echo "The export failed (exit $status); see the log: $log" >&2
  [[ -f "$log" ]] && tail -n 20 "$log" >&2
fi
exit $status
