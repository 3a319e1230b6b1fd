#!/usr/bin/env bash
# Runs the paste benchmark under a virtual X server: long commits, then
# pastes of each size, the calculator and its floor one after the other, with the build tree BUILD_DIR
# (bench preset):
#   bench/paste/run.sh BUILD_DIR [MEGACHARACTERS...]   (default: 1 10 100)
set -euo pipefail
if [[ $# -lt 1 || $1 == -* ]]; then
  echo "usage: $0 BUILD_DIR [MEGACHARACTERS...]" >&2
  exit 2
fi
bench=$(realpath "$1")/bench/paste/paste-bench
[[ -x $bench ]] || { echo "$bench is missing: build with the bench preset first" >&2; exit 1; }
shift
sizes=("${@:-1 10 100}")
read -r -a sizes <<<"${sizes[*]}"

ready=$(mktemp)
runtime=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$ready" "$runtime"' EXIT
for _ in $(seq 300); do
  [[ -s $ready ]] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$ready")" XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
export LANG=ru_RU.UTF-8
unset LC_ALL LC_NUMERIC
for mode in floor calculator; do
  "$bench" "$mode" --commits
done
# Qt's own box is timed for the first size only: it lays the whole message
# out as one label (40 s for a million characters).
first=${sizes[0]}
for size in "${sizes[@]}"; do
  box=()
  [[ $size == "$first" ]] || box=(--no-box)
  "$bench" floor "$size" "${box[@]}"
  "$bench" calculator "$size"
done
