#!/usr/bin/env bash
# Measures the keyer's key-press-to-first-sound latency and its gap accuracy against a private
# sound server.   bench/keying/run.sh [build directory] [presses [idle ms ...]]
# With TIKTON_BENCH_PARECORD=1 a parecord with its default settings records the sink's monitor
# beside the measurement, as a user's recorder would.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
eval "$("$root/scripts/sound-server.sh" start)"
recorder=
cleanup() {
    [ -n "$recorder" ] && kill "$recorder" 2>/dev/null || true
    "$root/scripts/sound-server.sh" stop
}
trap cleanup EXIT
if [ "${TIKTON_BENCH_PARECORD:-0}" = 1 ]; then
    parecord --device=tikton.monitor --rate=44100 --channels=2 --format=s16le \
        --file-format=wav "$XDG_RUNTIME_DIR/parecord.wav" &
    recorder=$!
    sleep 0.5
fi
"$build/bench/keying/keyer_latency" "${@:-60}"
