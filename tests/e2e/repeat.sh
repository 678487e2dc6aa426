#!/usr/bin/env bash
# Runs the timing end-to-end tests many times in a row against one private sound server and
# prints each run's result and the figures the tests report, for a look at their spread.
#   tests/e2e/repeat.sh [build directory] [runs]   (default build/, 20 runs)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-20}
eval "$("$top/scripts/sound-server.sh" start)"
trap '"$top/scripts/sound-server.sh" stop >/dev/null 2>&1' EXIT
export TIKTON_E2E_REQUIRED=1 QT_QPA_PLATFORM=offscreen
failed=0
for i in $(seq 1 "$runs"); do
    for t in e2e_keying e2e_transmission e2e_rhythm e2e_tone; do
        out=$("$build/tests/e2e/$t" 2>&1)
        rc=$?
        [ $rc -eq 0 ] || failed=$((failed + 1))
        echo "### run $i $t rc=$rc"
        grep -E 'QINFO|FAIL!|Loc:|Totals' <<<"$out"
    done
done
echo "failed runs: $failed of $((runs * 4))"
