#!/usr/bin/env bash
# Runs an end-to-end test script ($1) against the program ($2) under a real
# X server (Xvfb, screen size $3 or 1024x768) with a window manager, in a
# D-Bus session of its own where the accessibility bus starts on demand.
# Arguments after the third go to the script.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# A script of this directory by name, or any other by its path; either
# can import the shared helpers.
case $1 in
  */*) script=$(realpath "$1") ;;
  *) script="$here/$1" ;;
esac
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
program=$(realpath "$2")
screen=${3:-1024x768}
exec xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$script" "$program" "${@:4}"
