#!/usr/bin/env bash
# Sets up, builds and turns the shipped example export into a workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
bin=${BUILD_DIR:-build}/bin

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
else
  echo "The export failed (exit $status); see the log: $log" >&2
  [[ -f "$log" ]] && tail -n 20 "$log" >&2
fi
exit $status
