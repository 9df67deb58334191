#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick: the listening animation (a microphone
# with rings spreading out, 126 x 128, GIF89a) and the program icon (16 and 32 pixels).
# The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

microphone=(
  -fill "#3a7ece" -stroke none -draw "roundrectangle 54,30 72,72 9,9"
  -fill none -stroke "#3a7ece" -strokewidth 4 -draw "arc 44,44 82,84 0,180"
  -draw "line 63,84 63,96" -draw "line 51,97 75,97"
)
frames=()
for i in 0 1 2 3 4 5 6 7; do
  args=()
  for ring in 0 1 2; do
    radius=$(( 22 + ((i * 5 + ring * 13) % 39) ))
    alpha=$(awk -v r="$radius" 'BEGIN { a = 1 - (r - 22) / 40; printf "%.2f", a < 0 ? 0 : a }')
    args+=(-fill none -stroke "rgba(58,126,206,$alpha)" -strokewidth 3
           -draw "circle 63,64 $((63 + radius)),64")
  done
  convert -size 126x128 xc:"#dfeaf7" "${args[@]}" "${microphone[@]}" "$work/frame$i.png"
  frames+=("$work/frame$i.png")
done
convert -delay 10 -loop 0 -dispose background "${frames[@]}" -layers Optimize \
  listening_animation.gif

for size in 16 32; do
  scale=$(awk -v s="$size" 'BEGIN { printf "%.4f", s / 32 }')
  convert -size 32x32 xc:none -fill "#3a7ece" -draw "roundrectangle 0,0 31,31 7,7" \
    -fill white -draw "roundrectangle 12,5 19,19 3,3" \
    -fill none -stroke white -strokewidth 2 -draw "arc 8,11 23,24 0,180" \
    -draw "line 15.5,24 15.5,27" -draw "line 11,27 20,27" \
    -resize "$(awk -v s="$scale" 'BEGIN { printf "%d%%", s * 100 }')" "$work/icon$size.png"
done
convert "$work/icon16.png" "$work/icon32.png" program_icon.ico
