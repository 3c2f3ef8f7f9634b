#!/usr/bin/env bash
# Builds the editor and takes screenshots of it under a virtual display: the
# window as it starts, each of its four menus opened, the print preview, the
# print dialog and the About box. Pictures go to the folder given (default:
# build/screenshots); arguments after "--" go to the program (a .net file).
#   scripts/screenshot.sh [OUT_DIR] [-- ARGS for the program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/screenshots
if [ $# -gt 0 ] && [ "$1" != "--" ]; then out=$1; shift; fi
if [ "${1:-}" = "--" ]; then shift; fi
look=${WENDREL_LOOK:-$root/../shared/tools/look}
[ -x "$look" ] || look=/work/shared/tools/look
mkdir -p "$out"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target wendrel >/dev/null
program=$root/build/app/wendrel
"$look" "$out/window.png" -- "$program" "$@"
"$look" "$out/menu-file.png" --keys "alt+f" -- "$program" "$@"
"$look" "$out/menu-edit.png" --keys "alt+e" -- "$program" "$@"
"$look" "$out/menu-view.png" --keys "alt+v r" -- "$program" "$@"
"$look" "$out/menu-help.png" --keys "alt+h" -- "$program" "$@"
"$look" "$out/print-preview.png" --wait 3 --keys "alt+f v" -- "$program" "$@"
"$look" "$out/print-dialog.png" --keys "ctrl+p" -- "$program" "$@"
"$look" "$out/about.png" --keys "alt+h a" -- "$program" "$@"
echo "screenshots in $out"
