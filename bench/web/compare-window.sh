#!/usr/bin/env bash
# Compares the page's calculator with the desktop's window (the README's
# docs/main-window.png, the worked example under openbox): both client areas,
# 279×200 below the menu bar, pixel by pixel with ImageMagick. Prints how many
# of the 55,800 pixels differ by more than 10 % and writes the difference
# picture to bench/web/diff-client.png. Needs build/web (scripts/web.sh --build).
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node bench/web/screenshot.mjs bench/web/web-window.png
# The desktop's client starts 38 rows down (frame, caption, menu bar), the
# page's 39 (its caption is one row taller); both one column in.
convert docs/main-window.png -crop 279x200+1+38 +repage "$work/desktop.png"
convert bench/web/web-window.png -crop 279x200+1+39 +repage "$work/web.png"
differing=$(compare -metric AE -fuzz 10% "$work/desktop.png" "$work/web.png" bench/web/diff-client.png 2>&1 || true)
echo "pixels differing by more than 10 %: $differing of 55800"
