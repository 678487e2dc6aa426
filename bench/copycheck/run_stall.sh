#!/usr/bin/env bash
# The longest stall of the main window at a weighted transmission's start and at the statistics
# window's opening, on records of 10,000, 100,000 and 1,000,000 sessions of 50 signs (made once
# in a temporary folder, as version 2 records: the first opening upgrades each, and is shown
# apart). SIZES="10000 100000" runs fewer.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-stall.XXXXXX")
trap 'rm -rf "$work"' EXIT

for n in ${SIZES:-10000 100000 1000000}; do
  "$build/bench/copycheck/bench_fast_record" "$work/record-$n.sqlite" "$n" 50 $((n / 100))
  echo "== $n sessions: the first run, which upgrades the record"
  "$build/bench/copycheck/bench_stall" "$work/record-$n.sqlite" 2 2>/dev/null
  echo "== $n sessions: a later run"
  "$build/bench/copycheck/bench_stall" "$work/record-$n.sqlite" 10 2>/dev/null
  echo "== $n sessions: the same without weighting"
  "$build/bench/copycheck/bench_stall" "$work/record-$n.sqlite" 2 plain 2>/dev/null
  rm -f "$work/record-$n.sqlite"*
done
