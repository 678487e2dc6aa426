#!/usr/bin/env bash
# A 100 KB English text to MP3, tikton-render against Debian's ebook2cw doing its default job
# (`ebook2cw -o OUT FILE`: 25 WpM, 600 Hz, 11025 samples per second, 16 kbit/s constant, LAME
# quality 5, 50-sample edges, PARIS spacing), tikton-render at the same speed, tone, rate, bit
# rate and spacing (--wpm 25 --spacing itu --frequency 600 --rate 11025 --bitrate 16). The text
# is made of the words in data/words-en.txt. Whole processes, side by side, the median of RUNS
# wall times each, told as seconds per hour of sound (the two send the same words but not the
# same signs: ebook2cw keys the full stop and the paragraph separator, tikton-render the opening
# and closing signals). Goal: tikton-render no slower per hour than ebook2cw.
# Usage: bench/render/rates.sh [BUILD_DIR] [RUNS] [TEXT_BYTES]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
runs=${2:-3}
bytes=${3:-102400}
render="$build/src/render/tikton-render"
[ -x "$render" ] || { echo "rates.sh: $render not found; build it first" >&2; exit 1; }
command -v ebook2cw > /dev/null || { echo "rates.sh: ebook2cw not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench-rates.XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
wav_seconds() {
  python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$1"
}

# Lines of about 13 words, a comma after every ninth word; no full stops, which tikton-render
# leaves silent.
grep -v '^#' "$top/data/words-en.txt" | grep -v '^$' |
  awk -v bytes="$bytes" 'BEGIN { srand(7) } { w[NR] = $1 }
    END { s = ""; n = 0
          while (length(s) < bytes) {
            s = s w[int(rand() * NR) + 1]; n++
            if (n % 9 == 0) s = s ","
            s = s (n % 13 == 0 ? "\n" : " ") }
          printf "%s", substr(s, 1, bytes) }' > "$work/text.txt"

ours=(text --quiet --wpm 25 --spacing itu --frequency 600 --rate 11025 --bitrate 16
      --file "$work/text.txt")
# The sound's length of each: ours from the same render to WAV, ebook2cw's from its log.
"$render" text --quiet --wpm 25 --spacing itu --frequency 600 --rate 11025 \
  --file "$work/text.txt" -o "$work/ours.wav"
ours_seconds=$(wav_seconds "$work/ours.wav")
rm -f "$work/ours.wav"

: > "$work/ours.t"; : > "$work/theirs.t"
for _ in $(seq "$runs"); do
  rm -f "$work/ours.mp3"
  t0=$(now); "$render" "${ours[@]}" -o "$work/ours.mp3"; t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$work/ours.t"
  rm -rf "$work/e"; mkdir "$work/e"
  t0=$(now); (cd "$work/e" && ebook2cw -o out "$work/text.txt" > "$work/e.log" 2>&1); t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$work/theirs.t"
done
# "total time: H:MM:SS", or "M:SS" below an hour
theirs_seconds=$(awk -F'total time: ' '/total time/ {
    n = split($2, t, ":"); s = 0
    for (i = 1; i <= n; i++) s = s * 60 + t[i]
    print s }' "$work/e.log")
ours_wall=$(median < "$work/ours.t"); theirs_wall=$(median < "$work/theirs.t")
printf 'text %d bytes, median of %d runs each\n' "$(stat -c %s "$work/text.txt")" "$runs"
printf '%-14s %10s %10s %10s %16s\n' program sound wall bytes "s per hour"
printf '%-14s %9.0fs %9.2fs %10d %16.2f\n' tikton-render "$ours_seconds" "$ours_wall" \
  "$(stat -c %s "$work/ours.mp3")" "$(echo "$ours_wall / $ours_seconds * 3600" | bc -l)"
printf '%-14s %9.0fs %9.2fs %10d %16.2f\n' ebook2cw "$theirs_seconds" "$theirs_wall" \
  "$(cat "$work"/e/*.mp3 | wc -c)" "$(echo "$theirs_wall / $theirs_seconds * 3600" | bc -l)"
printf 'tikton-render / ebook2cw per hour of sound: %.2f (goal <= 1)\n' \
  "$(echo "($ours_wall / $ours_seconds) / ($theirs_wall / $theirs_seconds)" | bc -l)"
