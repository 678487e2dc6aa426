#!/usr/bin/env bash
# Runs inside the X server that run.sh started: starts the program `runs` times, polls the
# window tree until the main window is mapped, then ends the program and reads its peak
# resident memory from GNU time.
set -euo pipefail
program=$1
runs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program looks for Morse.ini beside itself; run a copy so that no settings file of a
# developer's build tree changes what is measured.
cp "$program" "$work/tikton"

now_us() { echo $(( $(date +%s%N) / 1000 )); }

mapped() {
    # The main window's title ends in "(v1.3)"; it counts once it is viewable.
    local id
    id=$(xwininfo -root -tree 2>/dev/null | awk '/\(v1\.3\)"/ {print $1; exit}')
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}

times_ms=()
rss_kb=()
for ((i = 1; i <= runs; i++)); do
    start=$(now_us)
    /usr/bin/time -v -o "$work/time.txt" "$work/tikton" 2>"$work/stderr.txt" &
    timer=$!
    shown=""
    while :; do
        if mapped; then
            shown=$(now_us)
            break
        fi
        if ! kill -0 "$timer" 2>/dev/null; then
            echo "tikton ended before its window showed:" >&2
            cat "$work/stderr.txt" >&2
            exit 1
        fi
        if (( $(now_us) - start > 10000000 )); then
            echo "no window after 10 s" >&2
            exit 1
        fi
    done
    sleep 1 # let the first activation and any late allocations happen
    kill -TERM $(cat "/proc/$timer/task/$timer/children" 2>/dev/null) 2>/dev/null || true
    wait "$timer" || true
    times_ms+=("$(( (shown - start) / 1000 ))")
    rss_kb+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")")
done

summary() {
    sort -n | awk '{v[NR] = $1} END {printf "min %d  median %d  max %d", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
echo "start to window mapped, ms (${runs} runs): $(printf '%s\n' "${times_ms[@]}" | summary)   goal <= 250"
echo "peak resident memory, MB: $(printf '%s\n' "${rss_kb[@]}" | awk '{print int($1 / 1024)}' | summary)   goal <= 60"
