#!/usr/bin/env bash
# Runs the end-to-end test of the program given as $1 under a real X server
# (Xvfb) with a window manager, in a D-Bus session of its own where the
# accessibility bus starts on demand.
set -euo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$here/calculator_e2e.py" "$program"
