#!/usr/bin/env bash
# The sidetone's latency from real key presses: a virtual display (Xvfb, no window manager) and
# the private sound server, then bench_sidetone_latency with its arguments (default 36 presses,
# each after an idle event loop of 0.3, 3 or 30 s in turn: about 7 minutes).
#   bench/sending/sidetone.sh [BUILD_DIR] [presses [idle ms ...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
eval "$("$root/scripts/sound-server.sh" start)"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-sidetone.XXXXXX")
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    "$root/scripts/sound-server.sh" stop
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/display")
# The program's folder is a fresh one: its Morse.ini and record are the bench's own.
cp "$build/bench/sending/bench_sidetone_latency" "$work/"
cd "$work"
HOME=$work XDG_DATA_HOME=$work/data ./bench_sidetone_latency "$@"
