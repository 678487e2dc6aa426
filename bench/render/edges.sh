#!/usr/bin/env bash
# The tones' shaped edges in rendered files, against Debian's ebook2cw:
#  1. one 60 ms dot ("E" at 20 WPM) at 800 Hz, 16-bit WAV, with --edge 0, 2, 5 and 10: the power
#     more than 150 Hz away from the tone against the power within 150 Hz of it, in dB (lower is
#     cleaner). Our edge is a rise time, 10 % to 90 % of the amplitude, on a raised-cosine ramp
#     1.694 times as long; beside it ebook2cw's MP3 of the same "E" with its rise and fall (-R,
#     -F, in samples, the whole ramp) set to our ramp's length, and at its default of 50 samples. ebook2cw writes MP3 or
#     Ogg only, so ours is measured as MP3 too (libsndfile's encoder) for the encoder's share.
#     The same dot at 900 Hz, a tone whose period is 49 whole samples, and a steady 800 Hz tone
#     of 2 s show what the tone generator itself puts beside the tone (its periods are whole
#     samples, so at 800 Hz they are 55 and 56 samples long in turn).
#  2. a PARIS word's length in "PARIS PARIS" at 20 WPM for each spacing, with and without
#     Farnsworth spacing at 10 WPM, measured onset to onset in the files, and ebook2cw's at -w 20
#     and -w 20 -e 10.
# ebook2cw runs as
#   ebook2cw -w 20 [-e 10] -f 800 -s 44100 -b 320 -q 1 -c '' [-R N -F N] -o NAME TEXTFILE
# (44100 samples per second as ours, the highest MP3 bit rate and quality, no chapter split), in
# a folder of its own with HOME there, so that it neither reads nor writes the user's
# ~/.ebook2cw.
# Usage: bench/render/edges.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
render="$build/src/render/tikton-render"
measure="$build/bench/render/bench_edge_spectrum"
for tool in "$render" "$measure"; do
  [ -x "$tool" ] || { echo "edges.sh: $tool not found; build it first" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench-edges.XXXXXX")
trap 'rm -rf "$work"' EXIT
have_ebook2cw=false
command -v ebook2cw > /dev/null && have_ebook2cw=true

ours() { # ours FILE TEXT OPTIONS...
  local file=$1 text=$2
  shift 2
  "$render" text "$text" --wpm 20 --frequency 800 --bits 16 --intro off --end off --quiet "$@" \
    -o "$file"
}
theirs() { # theirs NAME TEXT OPTIONS...: prints the MP3's path
  local name=$1 text=$2
  shift 2
  mkdir -p "$work/eb"
  printf '%s\n' "$text" > "$work/eb/$name.txt"
  (cd "$work/eb" && HOME="$work/eb" ebook2cw -f 800 -s 44100 -b 320 -q 1 -c '' "$@" \
     -o "$name" "$name.txt" > "$name.log" 2>&1)
  echo "$work/eb/$name.mp3"
}
band() { "$measure" "$1" "$2" 150; }

echo "== 1. one 60 ms dot at 800 Hz: power more than 150 Hz from the tone / within, dB"
printf '%-8s %10s %10s %10s   %-26s %10s\n' edge "ours WAV" "ours MP3" "900 Hz" ebook2cw "its MP3"
for edge in 0 2 5 10; do
  ours "$work/e$edge.wav" E --edge "$edge"
  ours "$work/e$edge.mp3" E --edge "$edge"
  ours "$work/n$edge.wav" E --edge "$edge" --frequency 900
  samples=$((edge * 441 * 1694 / 10000))
  line=$(printf '%-8s %10s %10s %10s' "$edge ms" "$(band "$work/e$edge.wav" 800)" \
    "$(band "$work/e$edge.mp3" 800)" "$(band "$work/n$edge.wav" 900)")
  if $have_ebook2cw; then
    theirs_file=$(theirs "e$edge" E -w 20 -R "$samples" -F "$samples")
    printf '%s   %-26s %10s\n' "$line" "-R $samples -F $samples" "$(band "$theirs_file" 800)"
  else
    printf '%s   %-26s\n' "$line" "(ebook2cw not installed)"
  fi
done
if $have_ebook2cw; then
  printf '%-41s   %-26s %10s\n' "" "its default (50 samples)" "$(band "$(theirs e50 E -w 20)" 800)"
fi
"$render" tone --frequency 800 --duration 2000 --bits 16 --rate 44100 -o "$work/steady.wav"
printf 'a steady 800 Hz tone of 2 s from the tone generator: %s dB\n' \
  "$(band "$work/steady.wav" 800)"

echo
echo "== 2. a PARIS word's length at 20 WPM (60 ms dot), ms, onset to onset"
for spacing in program itu; do
  for effective in 0 10; do
    ours "$work/p.wav" "PARIS PARIS" --spacing "$spacing" --effective-wpm "$effective"
    case "$spacing/$effective" in
    program/0) expected="57 dots: 3420" ;;
    itu/0) expected="50 dots: 3000" ;;
    *) expected="60000 / 10: 6000" ;;
    esac
    printf 'ours --spacing %-8s --effective-wpm %-3s %9s   (%s)\n' "$spacing" "$effective" \
      "$("$measure" --paris "$work/p.wav")" "$expected"
  done
done
if $have_ebook2cw; then
  printf 'ebook2cw -w 20                              %9s\n' \
    "$("$measure" --paris "$(theirs p20 "PARIS PARIS" -w 20)")"
  printf 'ebook2cw -w 20 -e 10                        %9s\n' \
    "$("$measure" --paris "$(theirs p10 "PARIS PARIS" -w 20 -e 10)")"
fi
