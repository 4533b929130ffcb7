#!/bin/sh
# Redraws the options dialog's button pictures (16 x 16 PNG, drawn at 64 x 64 and scaled down
# for smooth edges). Needs ImageMagick's convert. Run from this folder.
set -e
draw() {
    out=$1
    shift
    convert -size 64x64 xc:none "$@" -resize 16x16 -strip "$out"
}
# Add a row: a green plus.
draw add.png -stroke '#1f7a1f' -strokewidth 12 -draw "line 32,8 32,56" -draw "line 8,32 56,32"
# Save the table: a floppy disk.
draw save.png -fill '#2b5ea8' -stroke '#173a6e' -strokewidth 3 \
    -draw "polygon 6,6 50,6 58,14 58,58 6,58" \
    -fill white -stroke none -draw "rectangle 16,6 46,24" \
    -fill '#173a6e' -draw "rectangle 36,9 42,21" \
    -fill '#e8e8e8' -draw "rectangle 14,36 50,58" \
    -stroke '#9a9a9a' -strokewidth 2 -draw "line 18,44 46,44" -draw "line 18,51 46,51"
# Delete a row: a red cross.
draw delete.png -stroke '#c81e1e' -strokewidth 12 -draw "line 12,12 52,52" -draw "line 52,12 12,52"
# Switch a row on or off: the power symbol.
draw onoff.png -fill none -stroke '#2b5ea8' -strokewidth 9 \
    -draw "stroke-linecap round arc 10,12 54,56 -55,235" -draw "stroke-linecap round line 32,6 32,30"
# OK: a green check mark.
draw ok.png -fill none -stroke '#1f8a1f' -strokewidth 11 \
    -draw "stroke-linecap round stroke-linejoin round path 'M 10,34 L 26,50 L 54,16'"
