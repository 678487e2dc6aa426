#!/usr/bin/env bash
# The peak memory and wall time of an audio lesson of calls (`tikton-render course --kind calls
# --rate 8000`, MP3: the spoken answers of random calls, which hardly repeat) at a growing
# number of items, as whole processes through /usr/bin/time. A lesson's memory should grow with
# what it must hold (the answers' samples until the file is written), not with what it has
# already said. Usage: bench/render/course-memory.sh [BUILD_DIR] [ITEMS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 300 1000)
render="$build/src/render/tikton-render"
[ -x "$render" ] || { echo "course-memory.sh: $render not found; build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "course-memory.sh: /usr/bin/time (package time) is missing" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-bench-course.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%8s %12s %10s\n' items "peak KB" "wall s"
for n in "${counts[@]}"; do
    /usr/bin/time -f '%M %e' -o "$work/time" "$render" course --kind calls --items "$n" \
        --seed 1 --rate 8000 --quiet -o "$work/lesson.mp3" > /dev/null
    read -r kb seconds < "$work/time"
    printf '%8s %12s %10s\n' "$n" "$kb" "$seconds"
done
