#!/usr/bin/env bash
# Installs what is missing, builds Wendrel and starts the editor, optionally on a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --gui
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" --target wendrel
exec "$root/build/app/wendrel" "$@"
