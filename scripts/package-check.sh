#!/usr/bin/env bash
# Builds the Debian packages from debian/ (dpkg-buildpackage -us -uc -b, in a
# copy of the source tree below build-package/), fails on any lintian error
# or warning, installs libsheetforge1, libquillon1, libsheetforge-dev and
# gridmint with apt-get, converts the shipped example as an unprivileged user
# with /usr/bin/gridmint, builds a C and a C++ consumer against the installed
# development package, and purges the four packages in every case. After the
# purge nothing of them may be left on the system. Installs the tools it
# needs itself; installing needs root (CI runs as root) or sudo. JOBS=N limits
# the parallel build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

packages=(libsheetforge1 libquillon1 libsheetforge-dev gridmint)
scripts/setup.sh dpkg-dev debhelper lintian cmake g++ make pkg-config libpugixml-dev libminizip-dev zlib1g-dev \
  python3 python3-xlrd binutils

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
installed() { dpkg-query -W -f='${db:Status-Abbrev}\n' "$@" 2>/dev/null | grep -q '^.i'; }
# Packages installed by someone else are not ours to remove.
if installed "${packages[@]}"; then
  echo "a package of Sheetforge is installed on this machine already; remove it first" >&2
  exit 1
fi

build_dir=$source/${BUILD_DIR:-build-package}
rm -rf "$build_dir"
mkdir -p "$build_dir/src"
# dpkg-buildpackage writes its packages beside the source folder and its
# work files inside it: a copy keeps both out of the checkout.
tar -C "$source" --exclude-vcs --exclude='./build*' --exclude=./out -cf - . | tar -C "$build_dir/src" -xf -
echo "Building the Debian packages (log: $build_dir/dpkg-buildpackage.log)"
if ! (cd "$build_dir/src" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b) \
  >"$build_dir/dpkg-buildpackage.log" 2>&1; then
  tail -n 80 "$build_dir/dpkg-buildpackage.log" >&2
  echo "dpkg-buildpackage failed" >&2
  exit 1
fi
changes=$(ls "$build_dir"/sheetforge_*.changes)

# Every package, the -dbgsym ones too. Info tags are shown, and do not fail.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$changes" >"$build_dir/lintian.log" 2>&1; then
  cat "$build_dir/lintian.log" >&2
  echo "lintian reports errors or warnings" >&2
  exit 1
fi
grep -v '^running with root privileges' "$build_dir/lintian.log" | sed 's/^/lintian: /' || true

debs=()
for package in "${packages[@]}"; do debs+=("$(ls "$build_dir/${package}"_*.deb)"); done
# The binaries' debugging symbols went to -dbgsym packages; the libraries
# run ldconfig through the trigger.
for package in libsheetforge1 libquillon1 gridmint; do
  ls "$build_dir/$package-dbgsym"_*.deb >/dev/null || { echo "no $package-dbgsym package" >&2; exit 1; }
done
for deb in "${debs[@]:0:2}"; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' ||
    { echo "$(basename "$deb") has no ldconfig trigger" >&2; exit 1; }
done
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -qq)
work=$(mktemp -d "${TMPDIR:-/tmp}/sheetforge-package.XXXXXX")
chmod 755 "$work"
purge() {
  local status=$? leftovers
  "${apt[@]}" purge "${packages[@]}" >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
  if installed "${packages[@]}"; then
    echo "the packages could not be purged" >&2
    status=1
  fi
  # The files the packages held, and the loader's cache.
  if [[ -f "$work/files" ]]; then
    leftovers=$(while read -r path; do
      if [[ -e "$path" || -L "$path" ]] && [[ ! -d "$path" || "$path" == *[Ss]heetforge* || "$path" == *gridmint* ]]; then
        echo "$path"
      fi
    done <"$work/files")
    if [[ "$leftovers" ]]; then
      echo "left behind after the purge: $leftovers" >&2
      status=1
    fi
  fi
  if /sbin/ldconfig -p | grep -E 'lib(sheetforge|quillon)\.so'; then
    echo "the loader's cache still names the libraries" >&2
    status=1
  fi
  rm -rf "$work"
  exit $status
}
trap purge EXIT
trap 'exit 130' INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"${apt[@]}" install --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 ||
  fail "apt-get could not install the packages: $(cat "$work/install.log")"
dpkg-query -L "${packages[@]}" | sort -u >"$work/files"

# Installed, nothing needs a RUNPATH: the libraries lie in the loader's own
# search path.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for binary in /usr/bin/gridmint /usr/lib/"$multiarch"/libsheetforge.so.1 /usr/lib/"$multiarch"/libquillon.so.1; do
  ! readelf -d "$binary" | grep -q 'R.*PATH' || fail "$binary has a RUNPATH: $(readelf -d "$binary" | grep PATH)"
  ! readelf -S "$binary" | grep -qE '\.(symtab|debug_info)' || fail "$binary is not stripped"
done
[[ -f /usr/share/man/man1/gridmint.1.gz ]] || fail "the compressed man page is not installed"

# The user's runs go without privileges, in a folder of their own that holds
# the consumers' sources too.
mkdir "$work/pc" "$work/cmake-src"
cp "$source"/tests/shipping/consumer/{CMakeLists.txt,*.c,*.cpp} "$work/cmake-src/"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(runuser -u nobody --)
  chown -R nobody "$work"
fi
# A user without any Corvane folder: the engine makes one in the user's data
# folder (~/.local/share) and writes nothing inside the installation.
run() {
  (cd "$work" && "${as_user[@]}" env -u LD_LIBRARY_PATH -u APPDATA -u XDG_DATA_HOME -u ALLUSERSPROFILE \
    XDG_DATA_DIRS="$work/no-all-users" HOME="$work" "$@")
}
user_log="$work/.local/share/Corvane/Addin Modules/Bundlery/Export/ExportExcel.log"
touch "$work/.installed"

examples=/usr/share/doc/gridmint/examples
run cp "$examples/item-structure.xml" "$work/"
workbook=$(run /usr/bin/gridmint "$work/item-structure.xml;$examples/config.xml;jdoe;PKG-1001;PRJ-7;STRUCTURE;Part;Standard BOM") ||
  fail "the installed gridmint failed"
[[ "$workbook" == "$work/PKG-1001.xls" ]] || fail "the installed gridmint printed '$workbook', not the workbook's path"
run /usr/bin/python3 -c 'import sys, xlrd; assert xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows > 10' "$workbook" ||
  fail "the workbook does not read back"
# A failed run logs into the user's data folder, never below /usr.
! run /usr/bin/gridmint "$work/item-structure.xml;$examples/config.xml;jdoe;PKG-1001;PRJ-7;STRUCTURE;Item;S" \
  >/dev/null 2>&1 || fail "the installed gridmint accepted an unknown object type"
grep -q 'OBJECT_TYPE is "Item"' "$user_log" || fail "the failed run's entry is not in $user_log"
written=$(find /usr -newer "$work/.installed" ! -type d 2>/dev/null | head -n 5)
[[ -z "$written" ]] || fail "the runs wrote inside the installation: $written"

# The consumers, built from the installed development package only: the C
# program with pkg-config, the C++ programs with pkg-config and with the CMake
# package.
setup='<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-2</PACKAGE_ID><PROJECT_ID>P</PROJECT_ID><SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>S</SETUP_NAME></EXCEL>'
# shellcheck disable=SC2046
run gcc -std=c99 -Wall -Werror "$work/cmake-src/c_consumer.c" -o "$work/pc/c_consumer" \
  $(pkg-config --cflags --libs sheetforge quillon) || fail "the C consumer does not build with pkg-config"
# shellcheck disable=SC2046
run g++ -std=c++17 -Wall -Werror "$work/cmake-src/grouping_consumer.cpp" -o "$work/pc/grouping_consumer" \
  $(pkg-config --cflags --libs quillon) || fail "the C++ consumer does not build with pkg-config"
run cmake -S "$work/cmake-src" -B "$work/cmake" >"$work/cmake.log" 2>&1 &&
  run cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || fail "the CMake consumers do not build: $(cat "$work/cmake.log")"
for bin in "$work/pc" "$work/cmake"; do
  [[ "$(run "$bin/c_consumer" "$work/item-structure.xml" "$examples/config.xml" "$setup")" == "c C5,R1-R3
workbook $work/PKG-2.xls" ]] || fail "$bin/c_consumer is wrong"
  [[ "$(run "$bin/grouping_consumer")" == $'class C5,R1-R3\nc R1-R2' ]] || fail "$bin/grouping_consumer is wrong"
done
[[ "$(run "$work/cmake/engine_consumer" "$work/item-structure.xml" "$examples/config.xml" "$setup")" == "engine $(pkg-config --modversion sheetforge)
workbook $work/PKG-2.xls" ]] || fail "the C++ engine consumer is wrong"

echo "$(basename -a "${debs[@]}" | paste -sd ' '): lintian clean, installed," \
  "$(/usr/bin/gridmint --version | paste -sd ' ') converted the example as $(run id -un), consumers built; purging"
