#!/usr/bin/env bash
# Measures the keyer's key-press-to-first-sound latency and its gap accuracy against a private
# sound server.   bench/keying/run.sh [build directory] [presses]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
presses=${2:-60}
eval "$("$root/scripts/sound-server.sh" start)"
trap '"$root/scripts/sound-server.sh" stop' EXIT
"$build/bench/keying/keyer_latency" "$presses"
