#!/bin/sh
# The largest wave image (16 bits, 96000 samples per second, 32767 ms of a 440 Hz sine), timed
# like with like in one run:
#   whole processes  tikton-render writing the tone to a WAV file, sox writing the same tone
#                    (synthesised at 96000 Hz, no dither, as ours), and dd writing as many
#                    bytes of zeros: the median wall-clock time of 7 runs of each, in turn
#   in process       the component's build of the image against memset of the same bytes
#                    (Google Benchmark, bench_tonesynth), for every waveform
# Usage: bench/tonesynth/compare_sox.sh [BUILD_DIR]   (default: build/ at the top)
set -eu

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
bench="$build/bench/tonesynth/bench_tonesynth"
render="$build/src/render/tikton-render"
for tool in "$bench" "$render"; do
    [ -x "$tool" ] || { echo "compare_sox.sh: $tool not found; build it first" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "compare_sox.sh: sox is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall-clock microseconds of one run of the command.
run_us() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}

"$render" tone --frequency 440 --duration 32767 --waveform sine --bits 16 --rate 96000 \
    -o "$work/ours.wav"
bytes=$(stat -c %s "$work/ours.wav")
: >"$work/render.txt"; : >"$work/sox.txt"; : >"$work/dd.txt"; : >"$work/sox48.txt"
for run in 1 2 3 4 5 6 7; do
    run_us "$render" tone --frequency 440 --duration 32767 --waveform sine --bits 16 \
        --rate 96000 -o "$work/ours.wav" >>"$work/render.txt"
    # The rate goes before -n: it is the rate sox synthesises at. -D: no dither.
    run_us sox -D -r 96000 -n -b 16 -c 1 "$work/sox.wav" synth 32.767 sine 440 >>"$work/sox.txt"
    # For comparison only: with the rate after -n, sox synthesises at its default 48000 Hz,
    # then resamples to 96000 and dithers.
    run_us sox -n -r 96000 -b 16 "$work/sox48.wav" synth 32.767 sine 440 >>"$work/sox48.txt"
    run_us dd if=/dev/zero of="$work/dd.bin" bs="$bytes" count=1 >>"$work/dd.txt"
done
median() { sort -n "$1" | sed -n 4p; }
render_us=$(median "$work/render.txt")
sox_us=$(median "$work/sox.txt")
dd_us=$(median "$work/dd.txt")
sox48_us=$(median "$work/sox48.txt")
sox_bytes=$(stat -c %s "$work/sox.wav")
sox_rate=$(soxi -r "$work/sox.wav" 2>/dev/null || echo "?")

echo "whole processes, median of 7 wall-clock runs:"
printf "  %-62s %9d us\n" "tikton-render tone ... --bits 16 --rate 96000 ($bytes bytes)" "$render_us"
printf "  %-62s %9d us\n" "sox -D -r 96000 -n -b 16 -c 1 x.wav synth 32.767 sine 440 ($sox_bytes bytes, $sox_rate Hz)" "$sox_us"
printf "  %-62s %9d us\n" "dd if=/dev/zero bs=$bytes count=1" "$dd_us"
printf "  %-62s %9d us\n" "(not like with like: sox -n -r 96000 ..., 48000 Hz resampled, dithered)" "$sox48_us"
awk -v r="$render_us" -v s="$sox_us" -v d="$dd_us" 'BEGIN {
    printf "  sox / tikton-render: %.2fx;  tikton-render / dd: %.2fx\n", s / r, r / d }'

"$bench" --benchmark_format=csv >"$work/bench.csv" 2>"$work/bench.err"
awk -F, '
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
        printf "in process (Google Benchmark): memset of the same bytes %.1f us\n", memset_us
        printf "  %-28s %-9s %12s %12s\n", "benchmark", "waveform", "build us", "x memset"
        for (i = 1; i <= n; i++)
            printf "  %-28s %-9s %12.1f %12.2f\n", name[i], label[i], t[i], t[i] / memset_us
    }' "$work/bench.csv"
