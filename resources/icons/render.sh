#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its SVG with rsvg-convert (Debian librsvg2-bin).
# Run from this folder after changing the SVG; the PNGs are checked in, so the build does not
# need the tool.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" org.quorvel.Quorvel.svg \
        -o "hicolor/${size}x${size}/apps/org.quorvel.Quorvel.png"
done
