#!/usr/bin/env bash
# Sound-file benchmarks of tikton-render, whole processes side by side in one run:
#  1. one hour of Morse at a 60 ms dot to WAV, against dd writing (and syncing) as many bytes;
#  2. the same hour to FLAC, Ogg Vorbis and MP3, with the encoder's share of the time (perf);
#  3. a 100 KB text to MP3 against Debian's ebook2cw at the same speed, at 11025 and 44100 Hz;
#  4. resident memory over a ten-hour render.
# Usage: bench/render/run.sh [BUILD_DIR] [RUNS]   (ebook2cw and linux-perf are used if present)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
runs=${2:-5}
render="$build/src/render/tikton-render"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench-render.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Mixed groups of five at a 60 ms dot: 787 groups make one hour with the seed below.
hour=(groups --mode mixed --groups 787 --size 5 --dot 60 --seed 1 --quiet)
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
seconds_of() { # sound length of a WAV/FLAC/Ogg file by its header, via soxi where it reads it
  soxi -D "$1" 2>/dev/null || echo "?"
}

echo "== 1. one hour to WAV against dd (median of $runs runs each, alternating; both fsync)"
: > "$work/render.t"; : > "$work/dd.t"
for _ in $(seq "$runs"); do
  rm -f "$work/hour.wav"
  t0=$(now); "$render" "${hour[@]}" -o "$work/hour.wav" > /dev/null; t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$work/render.t"
  bytes=$(stat -c %s "$work/hour.wav")
  rm -f "$work/hour.wav"
  rm -f "$work/dd.raw"
  t0=$(now); dd if=/dev/zero of="$work/dd.raw" bs=1M count=$((bytes / 1048576)) conv=fsync status=none
  dd if=/dev/zero of="$work/dd.raw" bs=$((bytes % 1048576)) count=1 seek=$((bytes / 1048576)) \
     oflag=seek_bytes conv=notrunc,fsync status=none 2>/dev/null || true
  t1=$(now); echo "$t1 - $t0" | bc -l >> "$work/dd.t"
  rm -f "$work/dd.raw"
done
"$render" "${hour[@]}" -o "$work/hour.wav" > /dev/null
r=$(median < "$work/render.t"); d=$(median < "$work/dd.t")
printf 'sound %.0f s, %d bytes\n' "$(seconds_of "$work/hour.wav")" "$(stat -c %s "$work/hour.wav")"
printf 'tikton-render WAV %.3f s   dd %.3f s   ratio %.2f x (goal <= 3)\n' "$r" "$d" \
  "$(echo "$r / $d" | bc -l)"
rm -f "$work/hour.wav"

echo
echo "== 2. one hour to FLAC, Ogg Vorbis, MP3: time, and where it goes"
for ext in flac ogg mp3; do
  rm -f "$work/hour.$ext"
  t0=$(now); "$render" "${hour[@]}" -o "$work/hour.$ext" > /dev/null; t1=$(now)
  size=$(stat -c %s "$work/hour.$ext")
  printf '%-4s %.2f s wall, %d bytes\n' "$ext" "$(echo "$t1 - $t0" | bc -l)" "$size"
  if command -v perf > /dev/null; then
    rm -f "$work/hour.$ext"
    perf record -q -F 1999 -o "$work/perf.$ext" "$render" "${hour[@]}" -o "$work/hour.$ext" \
      > /dev/null 2>&1
    perf report -i "$work/perf.$ext" --sort dso --stdio 2> /dev/null |
      awk '/^ +[0-9.]+%/ {
             p = $1; sub("%", "", p); d = $2
             if (d ~ /FLAC|vorbis|ogg|mp3lame|mpg123|opus|sndfile/) enc += p
             else if (d ~ /kernel/) ker += p
             else own += p
           }
           END { printf "     encoder (libsndfile and its codecs) %.1f %%, kernel %.1f %%, program (tikton-render, Qt, libc) %.1f %% (goal <= 10)\n", enc, ker, own }'
  fi
  rm -f "$work/hour.$ext"
done

echo
echo "== 3. a 100 KB text to MP3 against ebook2cw, 20 WpM (60 ms dot), 1000 Hz"
words=(the quick brown fox jumps over lazy dog morse code radio amateur station signal
       report copy weather antenna power name operator thanks again best regards cq de)
awk -v n=${#words[@]} -v w="${words[*]}" 'BEGIN {
  split(w, a, " "); srand(7); s = ""
  while (length(s) < 102400) { s = s a[int(rand() * n) + 1] " "; if (rand() < 0.1) s = s "\n" }
  printf "%s", substr(s, 1, 102400) }' > "$work/text.txt"
printf 'text %d bytes\n' "$(stat -c %s "$work/text.txt")"
t0=$(now); "$render" text --quiet --dot 60 --frequency 1000 --file "$work/text.txt" \
  -o "$work/ours.mp3"; t1=$(now)
ours=$(echo "$t1 - $t0" | bc -l)
"$render" text --quiet --dot 60 --frequency 1000 --file "$work/text.txt" -o "$work/ours.flac"
ours_len=$(seconds_of "$work/ours.flac")
printf 'tikton-render 44100 Hz: %.2f s for %.0f s of sound (%.0f x real time), %d bytes\n' \
  "$ours" "$ours_len" "$(echo "$ours_len / $ours" | bc -l)" "$(stat -c %s "$work/ours.mp3")"
if command -v ebook2cw > /dev/null; then
  # Its defaults (11025 Hz, 16 kbit/s), then our sample rate, then our rate and about our bit rate.
  for setting in "11025 16" "44100 16" "44100 64"; do
    read -r rate kbps <<< "$setting"
    dir="$work/e$rate-$kbps"
    mkdir -p "$dir"
    t0=$(now)
    (cd "$dir" && ebook2cw -w 20 -f 1000 -s "$rate" -b "$kbps" -o out "$work/text.txt" \
       > "$dir/log" 2>&1)
    t1=$(now)
    e=$(echo "$t1 - $t0" | bc -l)
    bytes=$(cat "$dir"/*.mp3 | wc -c)
    length=$(awk '/total time/ {sub(/s$/, "", $NF); print $NF}' "$dir/log")
    printf 'ebook2cw -w 20 -f 1000 -s %5d -b %2d: %.2f s for %s of sound, %d bytes in %d file(s); ebook2cw / ours %.2f\n' \
      "$rate" "$kbps" "$e" "$length" "$bytes" "$(ls "$dir"/*.mp3 | wc -l)" "$(echo "$e / $ours" | bc -l)"
  done
else
  echo "ebook2cw not installed (apt-get install ebook2cw): skipped"
fi

echo
echo "== 4. resident memory over a ten-hour render (FLAC), sampled every 0.5 s"
"$render" groups --mode mixed --groups 7870 --size 5 --dot 60 --seed 1 --quiet \
  -o "$work/ten.flac" > /dev/null &
pid=$!
samples=()
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2> /dev/null || true)
  [ -n "$rss" ] && samples+=("$rss")
  sleep 0.5
done
wait "$pid"
printf 'sound %.0f s; RSS in MB over the render: ' "$(seconds_of "$work/ten.flac")"
for s in "${samples[@]}"; do printf '%.1f ' "$(echo "$s / 1024" | bc -l)"; done
echo "(goal: flat, <= 60)"
