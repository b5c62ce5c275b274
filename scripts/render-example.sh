#!/usr/bin/env bash
# Runs the shipped example and renders its workbook the way a user would first
# see it: the whole sheet to PDF with LibreOffice, the first page to PNG.
# Output: out/example/render/<workbook>.pdf and <workbook>-1.png (or -01.png).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v libreoffice >/dev/null || missing+=(libreoffice-calc)
command -v pdftoppm >/dev/null || missing+=(poppler-utils)
# The workbook's font, Calibri, is drawn with its metric twin; another font
# would wrap the texts differently from what a user sees.
fc-list | grep -q Carlito || missing+=(fonts-crosextra-carlito)
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

out=${EXAMPLE_OUT:-out/example}
EXAMPLE_OUT=$out scripts/run-example.sh
workbook=$(ls -t "$out"/*.xls* | head -n 1)

render="$out/render"
rm -rf "$render"
mkdir -p "$render"
render=$(cd "$render" && pwd)
# LibreOffice picks the import filter from the content: a legacy workbook, or
# Office Open XML under the .xls name when the sheet is past the legacy limits.
# A private profile keeps the run independent of any desktop session.
base=$(basename "${workbook%.*}")
cp "$workbook" "$render/"
libreoffice --headless -env:UserInstallation="file://$render/profile" \
  --convert-to pdf --outdir "$render" "$render/$(basename "$workbook")" >"$render/libreoffice.log" 2>&1
if [[ ! -f "$render/$base.pdf" ]]; then
  echo "LibreOffice made no PDF:" >&2
  cat "$render/libreoffice.log" >&2
  exit 1
fi
pdftoppm -png -r 110 -f 1 -l 1 "$render/$base.pdf" "$render/$base"
echo "PDF:  $render/$base.pdf"
echo "PNG:  $(ls "$render"/"$base"-*.png | head -n 1)"
