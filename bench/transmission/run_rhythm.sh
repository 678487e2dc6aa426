#!/usr/bin/env bash
# Starts a private sound server and measures the heard rhythm of whole transmissions.
#   bench/transmission/run_rhythm.sh [build dir] [groups [dot ms ...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
shift || true
eval "$("$top/scripts/sound-server.sh" start)"
trap '"$top/scripts/sound-server.sh" stop >/dev/null 2>&1 || true' EXIT
"$build/bench/transmission/bench_transmission_rhythm" "$@"
