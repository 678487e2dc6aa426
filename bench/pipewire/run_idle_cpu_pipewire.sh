#!/usr/bin/env bash
# bench/sound/idle_cpu.sh against a private PipeWire: the processor time and wake-ups of
# pipewire, pipewire-pulse and wireplumber together, with no client and while the program idles.
#   bench/pipewire/run_idle_cpu_pipewire.sh [seconds] [bench_pause_cpu ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exec "$top/tests/e2e/pipewire_test.sh" bash -c '
SERVER_PIDS="$(pgrep -P "$PPID" -d " " -x "pipewire|pipewire-pulse|wireplumber")" \
    exec "$0" "$@"' "$top/bench/sound/idle_cpu.sh" "$@"
