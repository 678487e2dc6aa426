#!/usr/bin/env bash
# The copy check's benchmarks: aligning 1000 groups of 5; one check's time and peak memory at
# the limits of what the window checks and beyond them (a fresh process a case); the statistics
# window opened on a record of 10,000 sessions of 50 signs, to the window drawn (offscreen
# platform, and on the X display in $DISPLAY when one is given); the record's size per session.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/copycheck/bench_align"
"$build/bench/copycheck/bench_copy_limits"
"$build/bench/copycheck/bench_make_record" "$work/record.sqlite" 10000 50 90
"$build/bench/copycheck/bench_make_record" "$work/small.sqlite" 100 50 30
QT_QPA_PLATFORM=offscreen "$build/bench/copycheck/bench_statistics" "$work/record.sqlite" 5
if [ -n "${DISPLAY:-}" ]; then
  QT_QPA_PLATFORM=xcb "$build/bench/copycheck/bench_statistics" "$work/record.sqlite" 5
fi
