#!/usr/bin/env bash
# Builds the calculator (release) on Debian 12 or 13, installing the missing
# packages first, and starts it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh build
cmake --preset app >/dev/null
cmake --build --preset app

program=build/app/app/kasterby-levels
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display to show the calculator on; start it under a virtual X server: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
