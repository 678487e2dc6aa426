#!/usr/bin/env bash
# Start-up time (program start to main window mapped) and resident memory of tikton under a
# private X server.   bench/startup/run.sh [build directory] [runs] [sound]
# With "sound" a private sound server runs too, so the program's connection to it is counted.
# Needs xvfb (xvfb-run), x11-utils (xwininfo) and GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
sound=${3:-}
program="$build/src/ui/tikton"
[ -x "$program" ] || { echo "no $program; build first" >&2; exit 1; }
for tool in xvfb-run xwininfo /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
if [ "$sound" = sound ]; then
    eval "$("$root/scripts/sound-server.sh" start)"
    trap '"$root/scripts/sound-server.sh" stop' EXIT
    echo "with a private sound server"
else
    echo "without a sound server"
fi
xvfb-run -a -s "-screen 0 1024x768x24" "$root/bench/startup/measure.sh" "$program" "$runs"
