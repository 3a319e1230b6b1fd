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

# The server picks a free display itself and says which once it is ready
# (-displayfd), so that servers started at the same moment by other test
# runs never end up sharing one, as with xvfb-run's --auto-servernum.
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 300); do
  [[ $(wc -l <"$ready") -ge 1 ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n 1 "$ready")
[[ -n $display ]] || { echo "FAIL Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$script" "$program" "${@:4}"
