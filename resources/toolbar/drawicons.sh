#!/usr/bin/env bash
# Draws the main window's toolbar pictures (32 x 32) and the program's picture (64 x 64) with
# ImageMagick. Run from this folder; the PNGs are checked in, so the build does not need it.
set -euo pipefail
cd "$(dirname "$0")"
S=(-size 32x32 xc:none -strokewidth 1.5)
convert "${S[@]}" -fill '#e8b830' -stroke '#8a6510' -draw "path 'M3,9 L12,9 L15,6 L29,6 L29,26 L3,26 Z'" \
  -fill '#f7d560' -draw "path 'M3,26 L7,13 L31,13 L27,26 Z'" fileopen.png
convert "${S[@]}" -fill '#3a6fc4' -stroke '#1c3d73' -draw "roundrectangle 4,4 28,28 2,2" \
  -fill '#f4f4f4' -stroke '#1c3d73' -draw "rectangle 9,4 23,13" \
  -fill '#1c3d73' -stroke none -draw "rectangle 18,6 21,11" \
  -fill '#d9d9d9' -stroke '#1c3d73' -draw "rectangle 8,18 24,28" filesave.png
convert "${S[@]}" -fill '#7d7d7d' -stroke '#3d3d3d' \
  -draw "polygon 14,2 18,2 19,7 23,9 27,6 30,10 26,13 27,16 26,19 30,22 27,26 23,23 19,25 18,30 14,30 13,25 9,23 5,26 2,22 6,19 5,16 6,13 2,10 5,6 9,9 13,7" \
  -fill '#f0f0f0' -draw "circle 16,16 16,11" options.png
convert "${S[@]}" -fill '#5aa6e6' -stroke '#1d5a94' -draw "circle 16,16 16,3" \
  -fill none -stroke '#1d5a94' -draw "ellipse 16,16 6,13 0,360" -draw "line 3,16 29,16" \
  -draw "line 16,3 16,29" -draw "path 'M5,9 Q16,13 27,9'" -draw "path 'M5,23 Q16,19 27,23'" browse.png
convert "${S[@]}" -fill none -stroke '#c4501c' -strokewidth 4 -draw "path 'M10,12 Q24,8 26,18 Q27,26 18,27'" \
  -fill '#c4501c' -stroke '#c4501c' -strokewidth 1 -draw "polygon 3,12 13,4 13,20" undo.png
convert "${S[@]}" -fill '#3bb34a' -stroke '#1d6b27' -draw "polygon 7,4 28,16 7,28" \
  -fill '#ffe14d' -stroke '#a88a00' -strokewidth 1 -draw "polygon 11,10 16,15 13,16 17,22 11,17 14,16" go.png
convert "${S[@]}" -fill '#2f6fd0' -stroke '#173a73' -draw "circle 16,16 16,3" \
  -fill white -stroke none -font DejaVu-Sans-Bold -pointsize 20 -gravity center -annotate +0+1 '?' about.png
convert -size 64x64 xc:none -strokewidth 2 -fill '#fdfdfd' -stroke '#4a4a4a' \
  -draw "path 'M12,4 L42,4 L54,16 L54,60 L12,60 Z'" -fill '#d8d8d8' -draw "path 'M42,4 L42,16 L54,16 Z'" \
  -fill none -stroke '#2f6fd0' -strokewidth 4 -draw "polyline 27,22 19,30 27,38" -draw "polyline 39,22 47,30 39,38" \
  -stroke '#3bb34a' -strokewidth 3 -draw "line 33,21 33,39" \
  -fill '#e0402a' -stroke '#e0402a' -strokewidth 1 -draw "polygon 20,46 46,46 33,56" ../about/quorvel.png
