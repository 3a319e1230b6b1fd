#!/usr/bin/env bash
# Compares the page's calculator with the current desktop program's window,
# both after the worked example: the desktop's taken by
# scripts/desktop-screenshot.sh under Xvfb with openbox, the page's by
# bench/web/screenshot.mjs in Chromium. Compares their client areas, the
# 279×200 below the menu bar, pixel by pixel with ImageMagick, and prints
# how many of the 55,800 pixels differ by more than 10 %, in all and in
# each part of the window. The pictures go to build/compare-window/
# (desktop.png, web.png and diff-client.png, the differing pixels in red).
# Fails when more than a tenth of the client differs, which glyphs drawn by
# two different renderers never reach and a lost or shifted control does.
# Needs build/web (scripts/web.sh --build) and the program.
#   bench/web/compare-window.sh [PROGRAM]   (build/release/app/kasterby-levels)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/app/kasterby-levels}
out=build/compare-window
mkdir -p "$out"
scripts/desktop-screenshot.sh "$program" "$out/desktop.png" 2>/dev/null
node bench/web/screenshot.mjs "$out/web.png"

# Each window's client is its last 200 rows above the one-pixel bottom
# border, one column in from the left border: the frames above differ.
client() {
  local height
  height=$(identify -format %h "$1")
  convert "$1" -crop "279x200+1+$((height - 201))" +repage "$2"
}
client "$out/desktop.png" "$out/desktop-client.png"
client "$out/web.png" "$out/web-client.png"
compare -metric AE -fuzz 10% "$out/desktop-client.png" "$out/web-client.png" \
  "$out/diff-client.png" 2>"$out/differing" || true
compare -fuzz 10% -compose src -highlight-color white -lowlight-color black \
  "$out/desktop-client.png" "$out/web-client.png" "$out/mask.png" 2>/dev/null || true
differing=$(cat "$out/differing")
echo "pixels differing by more than 10 %: $differing of 55800"
# Where: the parts of the client (width x height + left + top), then the
# rest (the group frames, the letters A, B and C, the background).
parts=0
while read -r name geometry; do
  count=$(convert "$out/mask.png" -crop "$geometry" +repage -colorspace gray \
    -format '%[fx:round(mean*w*h)]' info:)
  parts=$((parts + count))
  printf '  %-14s %-14s %5d\n' "$name" "$geometry" "$count"
done <<'PARTS'
title-data 50x14+0+1
title-targets 30x14+120+1
field-A 49x21+40+24
field-B 49x21+40+56
field-C 49x21+40+88
label-COP 141x13+132+28
label-OP 142x13+131+52
label-XOP 141x13+132+76
button 75x25+104+152
PARTS
printf '  %-14s %-14s %5d\n' rest "" "$((differing - parts))"
(( differing <= 5580 )) || { echo "FAIL more than a tenth of the client differs" >&2; exit 1; }
