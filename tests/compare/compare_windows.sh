#!/usr/bin/env bash
# Every window of the two editions side by side, pixel for pixel: the desktop
# program's (PROGRAM under Xvfb with openbox, tests/compare/desktop_windows.py)
# and the page's (build/web in Chromium, tests/compare/page_windows.mjs), in
# the same states: the calculator at start and after the worked example, its
# open drop-down, the example, help and about windows, the error box with a
# short and with a wrapped message. tests/compare/compare_windows.py counts
# the differing pixels of each region and fails when one is over its budget
# (tests/compare/budgets.json). The pictures and the differences (STATE-diff.png,
# the differing pixels in red) go to build/compare-windows/.
# Needs build/web (scripts/web.sh --build) and the program.
#   tests/compare/compare_windows.sh [PROGRAM]   (build/release/app/kasterby-levels)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/app/kasterby-levels}
out=build/compare-windows
rm -rf "$out"
mkdir -p "$out/desktop" "$out/page"
# A screen on which every window opens at its own place.
tests/e2e/run_e2e.sh "$PWD/tests/compare/desktop_windows.py" "$program" 1600x1200 "$PWD/$out/desktop" \
  2>"$out/desktop.log" || { cat "$out/desktop.log" >&2; exit 1; }
node tests/compare/page_windows.mjs "$out/page"
python3 tests/compare/compare_windows.py "$out/desktop" "$out/page" "$out"
