#!/usr/bin/env bash
# A file render's speed against real time with all band conditions on (--snr 0 --qsb 20,6
# --qrm 5 --qrn 60) beside the same render without them, at 44100 and 96000 samples per second:
# mixed groups of five at a 60 ms dot, ten minutes of sound, to 16-bit WAV; whole tikton-render
# processes, the median of RUNS wall times each. Goal: at least 100 times real time with the
# conditions on.
# Then audio lessons (`course --lesson 10`) of 25 to 200 items with and without conditions: each
# item sends through a mixer of its own, so the time should grow in proportion to the items.
# Usage: bench/render/band.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
runs=${2:-3}
render="$build/src/render/tikton-render"
[ -x "$render" ] || { echo "band.sh: $render not found; build it first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench-band.XXXXXX")
trap 'rm -rf "$work"' EXIT

# 131 groups make ten minutes with this seed.
groups=(groups --mode mixed --groups 131 --size 5 --dot 60 --seed 1 --bits 16 --quiet)
band=(--snr 0 --qsb 20,6 --qrm 5 --qrn 60)
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
seconds_of() { # the sound's length of a WAV file, from its header
  python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$1"
}

wall_of() { # the median wall time of RUNS runs of the command, writing $work/out.wav
  : > "$work/t"
  for _ in $(seq "$runs"); do
    rm -f "$work/out.wav"
    t0=$(now)
    "$@" -o "$work/out.wav" > /dev/null
    t1=$(now)
    echo "$t1 - $t0" | bc -l >> "$work/t"
  done
  median < "$work/t"
}

printf '%-6s %-15s %10s %10s %12s\n' rate conditions sound wall "real time"
for rate in 44100 96000; do
  for conditions in off on; do
    extra=()
    [ "$conditions" = on ] && extra=("${band[@]}")
    wall=$(wall_of "$render" "${groups[@]}" --rate "$rate" "${extra[@]}")
    sound=$(seconds_of "$work/out.wav")
    printf '%-6s %-15s %9.1fs %9.3fs %11.0fx\n' "$rate" "$conditions" "$sound" "$wall" \
      "$(echo "$sound / $wall" | bc -l)"
  done
done
echo "(goal: conditions on at least 100 x real time)"

lesson=(course --lesson 10 --seed 4 --bits 16 --quiet)
printf '\n%-6s %10s %10s %10s\n' items sound "wall off" "wall on"
for items in 25 50 100 200; do
  off=$(wall_of "$render" "${lesson[@]}" --items "$items")
  on=$(wall_of "$render" "${lesson[@]}" --items "$items" "${band[@]}")
  printf '%-6s %9.1fs %9.3fs %9.3fs\n' "$items" "$(seconds_of "$work/out.wav")" "$off" "$on"
done
echo "(goal: a lesson's time with conditions in proportion to its items)"
