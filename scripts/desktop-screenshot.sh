#!/usr/bin/env bash
# Takes a picture of the desktop calculator as users see it: PROGRAM started
# under Xvfb with openbox, the worked example of tests/behaviour/calculator.json
# typed into A, B and C and the button clicked, then the window grabbed with its frame
# into OUT.png (the picture in the README, and what bench/web compares the
# page with).
#   scripts/desktop-screenshot.sh PROGRAM OUT.png
set -euo pipefail
(($# == 2)) || { echo "usage: $0 PROGRAM OUT.png" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
exec "$here/../tests/e2e/run_e2e.sh" "$here/desktop_screenshot.py" "$1" 1024x768 "$(realpath -m "$2")"
