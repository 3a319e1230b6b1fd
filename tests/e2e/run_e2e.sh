#!/usr/bin/env bash
# Runs an end-to-end test script ($1) against the program ($2) under a real
# X server (Xvfb, screen size $3 or 1024x768) with a window manager, in a
# D-Bus session of its own where the accessibility bus starts on demand.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
script="$here/$1"
program=$(realpath "$2")
screen=${3:-1024x768}
exec xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$script" "$program"
