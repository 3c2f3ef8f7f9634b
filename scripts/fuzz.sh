#!/usr/bin/env bash
# Builds the ".net" reader's fuzz target with clang in build-fuzz and runs it
# for about SECONDS seconds (default 60) on a scratch copy of fuzz/corpus.
# Exits non-zero when the fuzzer finds a crash, a leak, a hang, an oversized
# allocation or a broken promise; the input is kept in build-fuzz/findings.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWENDREL_FUZZ=ON -DWENDREL_TESTS=OFF -DWENDREL_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_net_reader

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root"/fuzz/corpus/* "$scratch"/
mkdir -p "$build/findings"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
echo "== fuzzing the .net reader for ${seconds}s"
# Inputs stay small (a few KiB); a single allocation past 64 MiB, a run past
# 10 s or 1 GiB of memory is a finding.
"$build/fuzz/fuzz_net_reader" "$scratch" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
