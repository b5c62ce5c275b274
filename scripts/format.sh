#!/usr/bin/env bash
# Formats every tracked C and C++ file outside tests/ with clang-format 14
# and .clang-format.
# With --check it changes nothing: it names each file whose formatting
# differs and fails when there is one.
#
#     scripts/format.sh            # format the tree
#     scripts/format.sh --check    # what CI runs
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh clang-format-14
formatter=clang-format-14
# The tests keep their case tables laid out by hand, one row per case.
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp' ':!:tests/')

if [[ "${1:-}" != --check ]]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  "$formatter" "$f" | cmp -s - "$f" || unformatted+=("$f")
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
  printf 'not formatted (run scripts/format.sh): %s\n' "${unformatted[@]}" >&2
  exit 1
fi
