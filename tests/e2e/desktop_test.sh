#!/usr/bin/env bash
# The program as a learner starts it on a desktop: a first start (no Morse.ini, no record) on a
# private X display with a window manager, driven through the accessibility tree as a screen
# reader sees it, playing into the test sound server. The driver, a Python script, is handed the
# program and a file to record the sink into, and checks what it heard: desktop_lesson.py picks
# "Начать урок" from the transmission menu, desktop_sending.py keys a word in sending practice.
#   desktop_test.sh DRIVER.py TIKTON
# Skips (77) without a sound server unless TIKTON_E2E_REQUIRED is set.
set -euo pipefail
driver=$1
program=$2
name=$(basename "$driver" .py)
here=$(cd "$(dirname "$0")" && pwd)
if ! pactl info >/dev/null 2>&1; then
    echo "$name: no sound server" >&2
    [ -n "${TIKTON_E2E_REQUIRED:-}" ] && exit 1
    exit 77
fi
for tool in Xvfb openbox dbus-run-session parecord /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-desktop.XXXXXX")
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    [ -n "${TIKTON_E2E_DUMP:-}" ] && cp "$work/recording.wav" "$TIKTON_E2E_DUMP" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A copy of the program in a folder of its own: its Morse.ini lies beside it, and there is none.
cp "$program" "$work/tikton"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset QT_QPA_PLATFORM

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    sleep 0.5
    /usr/bin/python3 "$1" "$2" "$3"
    status=$?
    kill $bus 2>/dev/null
    exit $status' desktop "$here/$driver" "$work/tikton" "$work/recording.wav"
