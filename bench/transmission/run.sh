#!/usr/bin/env bash
# Runs the transmission benchmarks from a build directory (default: build/ beside src/).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
"$build/bench/transmission/bench_textpass" --benchmark_counters_tabular=true
"$build/bench/transmission/bench_pause_cpu" "${PAUSE_MS:-5000}"
