#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install), moves it, and
# uses only what is there: the installed gridmint converts the shipped
# example, started directly and through a symbolic link, and loads the
# libraries of the prefix (checked with the loader's own trace); small C++
# and C consumers build against the CMake package and against pkg-config and
# run.
#
#     install_test.sh BUILD_DIR SOURCE_DIR LIBDIR CXX CC SANITIZE(ON|OFF)
set -euo pipefail
build=$1 source=$2 libdir=$3 cxx=$4 cc=$5 sanitize=$6

work=$(mktemp -d "${TMPDIR:-/tmp}/sheetforge-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/stage" >/dev/null
# Moved once installed: nothing may lead back to the build tree or to the
# prefix it was installed to.
mv "$work/stage" "$work/prefix"
prefix=$(cd "$work/prefix" && pwd -P)
unset LD_LIBRARY_PATH
examples=$prefix/share/doc/sheetforge/examples

for file in bin/gridmint "$libdir/libsheetforge.so.1" "$libdir/libquillon.so.1" "$libdir/libsheetforge.so" \
  "$libdir/libquillon.so" include/sheetforge.hpp include/quillon.hpp include/sheetforge.h include/quillon.h \
  "$libdir/cmake/Sheetforge/SheetforgeConfig.cmake" \
  "$libdir/cmake/Sheetforge/SheetforgeConfigVersion.cmake" "$libdir/pkgconfig/sheetforge.pc" \
  "$libdir/pkgconfig/quillon.pc" share/doc/sheetforge/examples/config.xml \
  share/doc/sheetforge/examples/item-structure.xml; do
  [[ -e "$prefix/$file" ]] || fail "$file is not installed"
done
if [[ -f "$source/docs/gridmint.1" ]]; then
  [[ -f "$prefix/share/man/man1/gridmint.1" ]] || fail "the man page is not installed"
fi
for library in sheetforge quillon; do
  soname=$(readelf -d "$prefix/$libdir/lib$library.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [[ "$soname" == "lib$library.so.1" ]] || fail "lib$library.so has the soname '$soname'"
done
readelf -d "$prefix/bin/gridmint" | grep -q "R.*PATH.*\[\$ORIGIN/../$libdir\]" ||
  fail "gridmint does not look in \$ORIGIN/../$libdir: $(readelf -d "$prefix/bin/gridmint" | grep PATH)"

# convert PROGRAM FOLDER: the example converted in FOLDER; the workbook's
# path is all of stdout, a legacy reader opens it, and the engine and the
# grouping library were loaded from the prefix.
convert() {
  local program=$1 out=$2
  mkdir -p "$out/appdata"
  cp "$examples/item-structure.xml" "$out/"
  env APPDATA="$out/appdata" ${sanitizer_search:+LD_LIBRARY_PATH="$sanitizer_search"} LD_DEBUG=libs \
    LD_DEBUG_OUTPUT="$out/loader" "$program" \
    "$out/item-structure.xml;$examples/config.xml;jdoe;PKG-1001;PRJ-7;STRUCTURE;Part;Standard BOM" >"$out/stdout" ||
    fail "$program exited $?"
  [[ "$(cat "$out/stdout")" == "$out/PKG-1001.xls" ]] || fail "stdout of $program: $(cat "$out/stdout")"
  /usr/bin/python3 -c 'import sys, xlrd; assert xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows > 10' \
    "$out/PKG-1001.xls" || fail "the workbook of $program does not read back"
  local loaded
  loaded=$(cat "$out"/loader.* | sed -n 's/.*calling init: \(.*lib\(sheetforge\|quillon\)\.so.*\)/\1/p' | sort -u)
  [[ $(wc -l <<<"$loaded") -eq 2 ]] || fail "$program loaded: $loaded"
  while read -r path; do
    [[ "$(realpath "$path")" == "$prefix/$libdir/"* ]] || fail "$program loaded $path from outside the prefix"
  done <<<"$loaded"
}

# The sanitizers' dlopen searches with its own RPATH instead of gridmint's:
# there the prefix's library folder is named explicitly (the RUNPATH itself
# is checked above).
sanitizer_search=
[[ "$sanitize" == ON ]] && sanitizer_search=$prefix/$libdir
convert "$prefix/bin/gridmint" "$work/direct"
mkdir -p "$work/elsewhere/bin"
ln -s "$prefix/bin/gridmint" "$work/elsewhere/bin/gridmint"
convert "$work/elsewhere/bin/gridmint" "$work/linked"

# The consumers, built as a user would, with the flags the build used.
if [[ "$sanitize" == ON ]]; then
  export CXXFLAGS="-fsanitize=address,undefined" CFLAGS="-fsanitize=address,undefined" \
    LDFLAGS="-fsanitize=address,undefined"
fi
setup='<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-1</PACKAGE_ID><PROJECT_ID>P</PROJECT_ID><SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>S</SETUP_NAME><EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/></EXPORTED_LINKS></EXCEL>'
consumers() {
  local bin=$1 out=$2
  mkdir -p "$out/appdata"
  cp "$examples/item-structure.xml" "$out/"
  APPDATA="$out/appdata" "$bin/engine_consumer" "$out/item-structure.xml" "$examples/config.xml" "$setup" \
    >"$out/engine.txt" || fail "$bin/engine_consumer exited $?"
  [[ "$(cat "$out/engine.txt")" == "engine $(sed -n 's/^Version: //p' "$prefix/$libdir/pkgconfig/sheetforge.pc")
workbook $out/PKG-1.xls" ]] || fail "$bin/engine_consumer said: $(cat "$out/engine.txt")"
  [[ -s "$out/PKG-1.xls" ]] || fail "$bin/engine_consumer wrote no workbook"
  [[ "$("$bin/grouping_consumer")" == $'class C5,R1-R3\nc R1-R2' ]] || fail "$bin/grouping_consumer is wrong"
  APPDATA="$out/appdata" "$bin/c_consumer" "$out/item-structure.xml" "$examples/config.xml" "$setup" \
    >"$out/c.txt" || fail "$bin/c_consumer exited $?"
  [[ "$(cat "$out/c.txt")" == "c C5,R1-R3
workbook $out/PKG-1.xls" ]] || fail "$bin/c_consumer said: $(cat "$out/c.txt")"
}

cmake -S "$source/tests/shipping/consumer" -B "$work/cmake-consumer" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "find_package(Sheetforge) failed"
cmake --build "$work/cmake-consumer" >/dev/null || fail "the CMake consumer does not build"
consumers "$work/cmake-consumer" "$work/cmake-run"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
mkdir -p "$work/pc-consumer"
for program in engine_consumer:sheetforge grouping_consumer:quillon; do
  name=${program%%:*} package=${program#*:}
  # shellcheck disable=SC2046,SC2086
  "$cxx" -std=c++17 ${CXXFLAGS:-} "$source/tests/shipping/consumer/$name.cpp" -o "$work/pc-consumer/$name" \
    $(pkg-config --cflags --libs "$package") ${LDFLAGS:-} -Wl,-rpath,"$(pkg-config --variable=libdir "$package")" ||
    fail "$name does not build with pkg-config"
done
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Werror ${CFLAGS:-} "$source/tests/shipping/consumer/c_consumer.c" -o "$work/pc-consumer/c_consumer" \
  $(pkg-config --cflags --libs sheetforge quillon) ${LDFLAGS:-} -Wl,-rpath,"$(pkg-config --variable=libdir sheetforge)" ||
  fail "c_consumer does not build with pkg-config"
consumers "$work/pc-consumer" "$work/pc-run"
echo "installed tree: gridmint, the libraries, both consumers work from $prefix"
