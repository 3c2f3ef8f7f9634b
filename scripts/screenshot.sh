#!/usr/bin/env bash
# Builds the editor and takes screenshots of it under a virtual display: the
# window as it starts and each of its four menus opened. Pictures go to the
# folder given (default: build/screenshots).
#   scripts/screenshot.sh [OUT_DIR] [-- ARGS for the program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
look=${WENDREL_LOOK:-$root/../shared/tools/look}
[ -x "$look" ] || look=/work/shared/tools/look
mkdir -p "$out"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target wendrel >/dev/null
program=$root/build/app/wendrel
"$look" "$out/window.png" -- "$program" "$@"
"$look" "$out/menu-file.png" --keys "alt+f" -- "$program" "$@"
"$look" "$out/menu-edit.png" --keys "alt+e" -- "$program" "$@"
"$look" "$out/menu-view.png" --keys "alt+v Down Down Right" -- "$program" "$@"
"$look" "$out/menu-help.png" --keys "alt+h" -- "$program" "$@"
echo "screenshots in $out"
