#!/usr/bin/env bash
# Every program and library of the build tree searches only absolute folders
# or folders relative to itself ($ORIGIN): an empty RUNPATH entry, or one
# like "lib", means the current folder of whoever starts the program.
#
#     build_runpath_test.sh BIN_FOLDER
set -euo pipefail
bin=$1

status=0 checked=0
for file in "$bin"/*; do
  [[ -f "$file" && ! -L "$file" ]] && head -c 4 "$file" | grep -q $'^\x7fELF' || continue
  checked=$((checked + 1))
  path=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  [[ -z "$path" ]] && continue
  # The ":" added keeps read from dropping a trailing empty entry.
  IFS=: read -r -a entries <<<"$path:"
  for entry in "${entries[@]}"; do
    if [[ -z "$entry" || ( "$entry" != /* && "$entry" != '$ORIGIN'* ) ]]; then
      echo "$(basename "$file") has the RUNPATH '$path': the entry '$entry' is not absolute nor below \$ORIGIN" >&2
      status=1
      break
    fi
  done
done
((checked > 0)) || { echo "no binaries in $bin" >&2; exit 1; }
exit $status
