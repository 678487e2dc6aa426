#!/usr/bin/env bash
# Time and added memory of loading a document into the editor, for documents on one line and
# in 60-character lines, up to the editor's capacity (64 MB).   bench/documents/run.sh [build]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
program="$build/bench/documents/document_load"
[ -x "$program" ] || { echo "no $program; build first" >&2; exit 1; }
for kind in one-line lines60; do
    for mb in 1 10 32 63.9; do
        "$program" "$kind" "$mb"
    done
done
