#!/usr/bin/env bash
# Installs every Debian package the build, the example run and the tests need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config dpkg-dev
  libpugixml-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl python3-xlrd
  libreoffice-calc poppler-utils fonts-crosextra-carlito gnumeric
  clang-14 libclang-rt-14-dev llvm-14
)
[[ "${SHEETFORGE_EXTRA_PACKAGES:-}" ]] && read -r -a extra <<<"$SHEETFORGE_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
