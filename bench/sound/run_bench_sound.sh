#!/usr/bin/env bash
# Starts a private sound server, runs bench_sound against it and stops the server.
#   bench/sound/run_bench_sound.sh [build dir] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
rounds=${2:-100}
eval "$("$top/scripts/sound-server.sh" start)"
trap '"$top/scripts/sound-server.sh" stop >/dev/null 2>&1 || true' EXIT
"$build/bench/sound/bench_sound" "$rounds"
