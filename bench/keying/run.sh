#!/usr/bin/env bash
# Measures the keyer's key-press-to-first-sound latency and its gap accuracy against a private
# sound server.   bench/keying/run.sh [build directory] [presses [idle ms ...]]
# By default 36 presses, each after an idle event loop of 0.3, 3 or 30 s in turn (about 7
# minutes); "60" alone gives the quick run with presses 150 to 350 ms apart.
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
if [ $# -eq 0 ]; then
    set -- 36 300 3000 30000
fi
"$build/bench/keying/keyer_latency" "$@"
