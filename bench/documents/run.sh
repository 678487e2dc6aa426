#!/usr/bin/env bash
# Time and added memory of loading a document into the editor, for documents on one line and
# in 60-character lines, up to the editor's capacity (64 MB), one process per document.
#   bench/documents/run.sh [build] [other build]
# With a second build (another version's build with the same benchmark), the two run side by
# side, the other one first.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
other=${2:-}
program="$build/bench/documents/document_load"
[ -x "$program" ] || { echo "no $program; build first" >&2; exit 1; }
if [ -n "$other" ]; then
    [ -x "$other/bench/documents/document_load" ] || { echo "no document_load in $other" >&2; exit 1; }
fi
for kind in one-line lines60; do
    for mb in 1 10 32 63.9; do
        [ -n "$other" ] && printf 'other  ' && "$other/bench/documents/document_load" "$kind" "$mb" 2>/dev/null
        [ -n "$other" ] && printf 'this   '
        "$program" "$kind" "$mb" 2>/dev/null
    done
done
