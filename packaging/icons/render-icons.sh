#!/usr/bin/env bash
# Renders the icon's PNGs for the hicolor theme from their SVG sources, each size from the
# source drawn for it (not one bitmap scaled): 16 from tikton-16.svg, 22 and 24 from
# tikton-24.svg, the larger sizes from tikton.svg. Needs rsvg-convert (librsvg2-bin). The PNGs
# are committed; run this again after changing a source.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render() { # source size [viewBox]
    local source=$here/$1 size=$2 out=$here/hicolor/$2x$2/org.tikton.Tikton.png
    mkdir -p "$(dirname "$out")"
    if [ -n "${3:-}" ]; then
        sed "s/viewBox=\"[^\"]*\"/viewBox=\"$3\"/; s/width=\"24\" height=\"24\"/width=\"$2\" height=\"$2\"/" \
            "$source" | rsvg-convert -w "$size" -h "$size" -o "$out"
    else
        rsvg-convert -w "$size" -h "$size" -o "$out" "$source"
    fi
}
render tikton-16.svg 16
render tikton-24.svg 22 "1 1 22 22"
render tikton-24.svg 24
for size in 32 48 64 128 256; do
    render tikton.svg "$size"
done
