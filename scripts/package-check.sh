#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) from a Release build in
# build-package/, installs it with apt-get, converts the shipped example with
# the installed gridmint, and removes the package again in every case, so
# that no later build or test can pick up the installed libraries.
# Installing needs root (CI runs as root) or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-package}
scripts/setup.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" >/dev/null
rm -f "$build_dir"/sheetforge_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(realpath "$build_dir"/sheetforge_*.deb)

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
installed() { dpkg-query -W -f='${Status}' sheetforge 2>/dev/null | grep -q "install ok installed"; }
# A package installed by someone else is not ours to remove.
if installed; then
  echo "sheetforge is installed on this machine already; remove it first" >&2
  exit 1
fi

apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -qq)
work=$(mktemp -d "${TMPDIR:-/tmp}/sheetforge-package.XXXXXX")
remove() {
  "${apt[@]}" purge sheetforge >/dev/null 2>&1 || true
  rm -rf "$work"
  if installed; then
    echo "sheetforge could not be removed again" >&2
    exit 1
  fi
}
trap remove EXIT
trap 'exit 130' INT TERM HUP

"${apt[@]}" install --no-install-recommends "$deb" >/dev/null
examples=/usr/share/doc/sheetforge/examples
cp "$examples/item-structure.xml" "$work/"
mkdir -p "$work/appdata"
workbook=$(cd / && env -u LD_LIBRARY_PATH APPDATA="$work/appdata" /usr/bin/gridmint \
  "$work/item-structure.xml;$examples/config.xml;jdoe;PKG-1001;PRJ-7;STRUCTURE;Part;Standard BOM")
if [[ "$workbook" != "$work/PKG-1001.xls" ]]; then
  echo "the installed gridmint printed '$workbook', not the workbook's path" >&2
  exit 1
fi
/usr/bin/python3 -c 'import sys, xlrd; assert xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows > 10' "$workbook"
echo "$(basename "$deb"): installed, $(/usr/bin/gridmint --version | paste -sd ' ') converted the example, removed"
