#!/usr/bin/env bash
# Installs Debian packages through apt-get: the ones named as arguments, or
# without arguments every package the build, the example run and the tests
# need. Idempotent, and silent when everything is there: otherwise one line
# names what is installed, and apt-get's output is shown only on failure.
#
#     scripts/setup.sh                  # everything
#     scripts/setup.sh cmake g++        # just these
set -euo pipefail

packages=("$@")
if [[ ${#packages[@]} -eq 0 ]]; then
  packages=(
    cmake g++ make pkg-config dpkg-dev
    libpugixml-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3 python3-openpyxl python3-xlrd
    libreoffice-calc poppler-utils fonts-crosextra-carlito gnumeric
    clang-14 libclang-rt-14-dev llvm-14
  )
fi
[[ "${SHEETFORGE_EXTRA_PACKAGES:-}" ]] && read -r -a extra <<<"$SHEETFORGE_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
log=$(mktemp "${TMPDIR:-/tmp}/sheetforge-setup.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! { "${sudo[@]}" apt-get update -qq &&
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
