#!/usr/bin/env bash
# The README's picture (docs/main-window.png) is what scripts/desktop-screenshot.sh
# takes of the program as built now, pixel for pixel: a change of the look
# fails here until the picture is taken again with
#   scripts/desktop-screenshot.sh build/release/app/kasterby-levels docs/main-window.png
set -euo pipefail
program=$1 committed=$2 taken=$3
here=$(dirname "$0")
"$here/../../scripts/desktop-screenshot.sh" "$program" "$taken"
differing=$(python3 "$here/../compare/pictures.py" differing "$committed" "$taken")
if [[ $differing != 0 ]]; then
  echo "FAIL $differing pixels of the window differ from $committed (taken: $taken)"
  exit 1
fi
echo "ok the README's picture is the program as built"
