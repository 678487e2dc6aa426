#!/usr/bin/env bash
# Runs bench_pipewire against a private PipeWire at the quanta given (default: the one the
# server picks, then 256 1024 2048 forced with pw-metadata), the graph at its default rate
# (48000 Hz: the program's 44100 Hz stream is resampled, as on a desktop).
#   bench/pipewire/run_bench_pipewire.sh [build dir] [presses] [quanta...]   (0: the server's)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
presses=${2:-8}
shift $(( $# > 2 ? 2 : $# ))
quanta=${*:-0 256 1024 2048}
exec "$top/tests/e2e/pipewire_test.sh" bash -c '
for q in '"$quanta"'; do
    pw-metadata -n settings 0 clock.force-quantum "$q" >/dev/null
    sleep 0.5
    echo "### quantum $q (0: the server picks)"
    "'"$build"'/bench/pipewire/bench_pipewire" '"$presses"' || echo "bench_pipewire failed: $?"
done
pw-metadata -n settings 0 clock.force-quantum 0 >/dev/null'
