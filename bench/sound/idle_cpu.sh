#!/usr/bin/env bash
# The sound server's processor time and wake-ups while nothing plays to it, and while the
# program idles after a typed key (bench_pause_cpu's idle phase, with the real player): the
# server's share of one core and its context switches per second, from /proc, side by side.
#   bench/sound/idle_cpu.sh [seconds] [bench_pause_cpu ...]   (default 20 s, build/'s program)
# Each program named is measured in turn against the same private server. SUSPEND_ON_IDLE=1
# loads module-suspend-on-idle (5 s), as a desktop's PulseAudio has it; the bare test server
# has no such module, and its sink keeps the latency of every stream, corked or not.
# SERVER_PIDS="pid ..." measures those processes of a server already running instead (PipeWire:
# run_idle_cpu_pipewire.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
shift || true
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$top/build/bench/transmission/bench_pause_cpu")
if [ -n "${SERVER_PIDS:-}" ]; then
    read -r -a pids <<<"$SERVER_PIDS"
else
    eval "$("$top/scripts/sound-server.sh" start)"
    trap '"$top/scripts/sound-server.sh" stop >/dev/null 2>&1 || true' EXIT
    pids=("$(cat "$XDG_RUNTIME_DIR/server.pid")")
    [ "${SUSPEND_ON_IDLE:-0}" = 1 ] && pactl load-module module-suspend-on-idle timeout=5 >/dev/null
fi
hz=$(getconf CLK_TCK)
ticks() {
    local pid n=0
    for pid in "${pids[@]}"; do n=$((n + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done
    echo "$n"
}
switches() {
    local pid
    for pid in "${pids[@]}"; do cat /proc/"$pid"/task/*/status; done |
        awk '/ctxt_switches/ {n += $2} END {print n}'
}
# Measures the server for `seconds` from now: share of a core, switches per second.
measure() {
    local t0 s0 t1 s1
    t0=$(ticks); s0=$(switches)
    sleep "$seconds"
    t1=$(ticks); s1=$(switches)
    awk -v t="$((t1 - t0))" -v s="$((s1 - s0))" -v hz="$hz" -v d="$seconds" -v what="$1" \
        'BEGIN {printf "%-60s server %.3f %% of a core, %.0f switches/s\n", what, 100 * t / hz / d, s / d}'
}
sleep 2
measure "no client"
for program in "${programs[@]}"; do
    # The key sounds at once; the program then idles for the whole measurement and beyond.
    QT_QPA_PLATFORM=offscreen "$program" $(((seconds + ${SETTLE_S:-2} + 2) * 1000)) real >/tmp/idle_cpu.$$ 2>&1 &
    bench=$!
    sleep "${SETTLE_S:-2}"
    measure "idle after a key: $program"
    wait "$bench" || true
    grep -E "idle" /tmp/idle_cpu.$$ | sed 's/^/    program: /'
    rm -f /tmp/idle_cpu.$$
    sleep 1
done
measure "no client, after"
