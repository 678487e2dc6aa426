#!/usr/bin/env bash
# Runs the given test program against a private PipeWire: pipewire, wireplumber and
# pipewire-pulse inside a session bus of their own (dbus-run-session), headless, with a null
# sink "tikton" loaded through pactl. Works as root, without systemd.
#   pipewire_test.sh TEST_PROGRAM [ARGS...]
set -euo pipefail
if [ -z "${TIKTON_IN_PIPEWIRE_SESSION:-}" ]; then
    for tool in pipewire wireplumber pipewire-pulse dbus-run-session pactl; do
        command -v "$tool" >/dev/null || { echo "pipewire_test: $tool is not installed" >&2; exit 1; }
    done
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/tikton-pipewire.XXXXXX")
    chmod 700 "$runtime"
    trap 'rm -rf "$runtime"' EXIT
    # Nothing of a PulseAudio server the caller may use leaks in.
    env -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PULSE_STATE_PATH \
        XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/config" XDG_STATE_HOME="$runtime/state" \
        TIKTON_IN_PIPEWIRE_SESSION=1 \
        dbus-run-session -- "$0" "$@"
    exit $?
fi

log=$XDG_RUNTIME_DIR/server.log
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
pipewire >>"$log" 2>&1 &
pids+=($!)
sleep 0.3
wireplumber >>"$log" 2>&1 &
pids+=($!)
pipewire-pulse >>"$log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "pipewire_test: the PipeWire server did not start; its log:" >&2
    cat "$log" >&2
    exit 1
fi
pactl load-module module-null-sink sink_name=tikton rate=44100 channels=2 >/dev/null
for _ in $(seq 50); do
    pactl list short sources 2>/dev/null | grep -q 'tikton.monitor' && break
    sleep 0.1
done
pactl set-default-sink tikton
pactl info | grep -E 'Server Name|Default Sink' >&2
export TIKTON_E2E_REQUIRED=1
"$@"
