#!/usr/bin/env bash
# A private sound server for the end-to-end tests: PulseAudio with one null sink "tikton",
# reachable only through a runtime directory of its own. Works as root, without systemd or a
# session bus.
#
#   eval "$(scripts/sound-server.sh start)"   starts it and prints the export lines to use it
#   scripts/sound-server.sh stop               stops the server named by $XDG_RUNTIME_DIR
#   scripts/sound-server.sh kill               ends that server at once, as a crash would
#   scripts/sound-server.sh restart            starts it again in the same place (same socket)
#
# The sink is recorded through "tikton.monitor".
set -euo pipefail

start() {
    command -v pulseaudio >/dev/null || { echo "sound-server: pulseaudio is not installed" >&2; exit 1; }
    local dir
    dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/tikton-sound.XXXXXX")}
    chmod 700 "$dir"
    export XDG_RUNTIME_DIR=$dir
    export PULSE_RUNTIME_PATH=$dir/pulse
    export PULSE_STATE_PATH=$dir/state
    export PULSE_SERVER=unix:$dir/pulse/native
    mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
    # -n: no default configuration, so nothing but the two modules below is loaded (no device
    # detection, no saved stream volumes). norewinds=1 keeps the first milliseconds of every
    # tone in the recording.
    setsid pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
        --use-pid-file=no --log-target=file:"$dir/server.log" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse/native" \
        --load="module-null-sink sink_name=tikton norewinds=1 rate=44100 channels=2" \
        </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    local tries=0
    until pactl info >/dev/null 2>&1; do
        if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || [ $tries -ge 100 ]; then
            echo "sound-server: the server did not start; its log:" >&2
            cat "$dir/server.log" >&2 || true
            stop_dir "$dir"
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    pactl set-default-sink tikton >/dev/null
    [ $# -gt 0 ] && return 0
    printf 'export XDG_RUNTIME_DIR=%q\n' "$dir"
    printf 'export PULSE_RUNTIME_PATH=%q\n' "$PULSE_RUNTIME_PATH"
    printf 'export PULSE_STATE_PATH=%q\n' "$PULSE_STATE_PATH"
    printf 'export PULSE_SERVER=%q\n' "$PULSE_SERVER"
}

kill_server() {
    local dir=$1 pid
    [ -f "$dir/server.pid" ] || return 0
    pid=$(cat "$dir/server.pid")
    kill -9 "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    rm -f "$dir/pulse/native" "$dir/pulse/pid"
}

stop_dir() {
    local dir=$1 pid
    [ -f "$dir/server.pid" ] || return 0
    pid=$(cat "$dir/server.pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    case "$dir" in
    "${TMPDIR:-/tmp}"/tikton-sound.*) rm -rf "$dir" ;;
    esac
}

case "${1:-}" in
start) start ;;
stop)
    [ -n "${XDG_RUNTIME_DIR:-}" ] || { echo "sound-server: XDG_RUNTIME_DIR is not set" >&2; exit 1; }
    stop_dir "$XDG_RUNTIME_DIR"
    ;;
kill)
    [ -n "${XDG_RUNTIME_DIR:-}" ] || { echo "sound-server: XDG_RUNTIME_DIR is not set" >&2; exit 1; }
    kill_server "$XDG_RUNTIME_DIR"
    ;;
restart)
    [ -n "${XDG_RUNTIME_DIR:-}" ] || { echo "sound-server: XDG_RUNTIME_DIR is not set" >&2; exit 1; }
    kill_server "$XDG_RUNTIME_DIR"
    start "$XDG_RUNTIME_DIR" >/dev/null
    ;;
*)
    echo "usage: $0 start|stop|kill|restart" >&2
    exit 2
    ;;
esac
