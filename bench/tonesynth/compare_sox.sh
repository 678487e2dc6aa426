#!/bin/sh
# Builds of the largest wave image (16 bits, 96000 samples per second, 32767 ms) beside memset
# of the same bytes and beside sox writing the same tone, timed in one run.
# Usage: bench/tonesynth/compare_sox.sh [BUILD_DIR]   (default: build/ at the top)
set -eu

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
bench="$build/bench/tonesynth/bench_tonesynth"
[ -x "$bench" ] || { echo "compare_sox.sh: $bench not found; build bench_tonesynth first" >&2; exit 1; }
command -v sox >/dev/null || { echo "compare_sox.sh: sox is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_format=csv >"$work/bench.csv" 2>"$work/bench.err"

# sox: the median of seven runs, wall-clock, microseconds.
for run in 1 2 3 4 5 6 7; do
    start=$(date +%s%N)
    sox -n -r 96000 -b 16 "$work/x.wav" synth 32.767 sine 440
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
done | sort -n >"$work/sox.txt"
sox_us=$(sed -n 4p "$work/sox.txt")

awk -F, -v sox_us="$sox_us" '
    function us(t, unit) {
        if (unit == "ns") return t / 1000
        if (unit == "ms") return t * 1000
        if (unit == "s") return t * 1000000
        return t
    }
    /^"BM_Memset"/ { memset_us = us($3, $5) }
    /^"BM_Prepare/ {
        n++
        gsub(/"/, "", $1); gsub(/"/, "", $8)
        name[n] = $1; label[n] = $8; t[n] = us($3, $5)
    }
    END {
        printf "memset of 6291312 bytes: %.1f us\n", memset_us
        printf "sox -n -r 96000 -b 16 x.wav synth 32.767 sine 440 (median of 7): %.1f us\n", sox_us
        printf "%-28s %-9s %12s %14s %14s\n", "benchmark", "waveform", "build us", "x memset", "sox / build"
        for (i = 1; i <= n; i++)
            printf "%-28s %-9s %12.1f %14.2f %14.1f\n", name[i], label[i], t[i], t[i] / memset_us, sox_us / t[i]
    }' "$work/bench.csv"
