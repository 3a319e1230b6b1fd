#!/usr/bin/env bash
# Runs the start-up benchmark under a virtual X server with openbox, as the
# calculator runs on a desktop: the calculator of the build tree BUILD_DIR
# against the floor program, in Russian on the X11 platform. Both programs
# get the same environment.
#   bench/startup/run.sh BUILD_DIR [--runs N] [--trace]
set -euo pipefail
if [[ $# -lt 1 || $1 == -* ]]; then
  echo "usage: $0 BUILD_DIR [--runs N] [--trace]" >&2
  exit 2
fi
build=$(realpath "$1")
shift
bench=$build/bench/startup/startup-bench
program=$build/app/kasterby-levels
floor=$build/bench/startup/startup-floor
for file in "$bench" "$program" "$floor"; do
  [[ -x $file ]] || { echo "$file is missing: build with the bench preset first" >&2; exit 1; }
done

# A desktop session has a private runtime directory; without one Qt warns
# on every start.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  export XDG_RUNTIME_DIR=$runtime
fi
# The window manager must manage the screen before the first program starts,
# or the first maps would be those of windows it never framed.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null; wait $wm" EXIT
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      echo "openbox did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  env -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES -u LANGUAGE LANG=ru_RU.UTF-8 QT_QPA_PLATFORM=xcb \
    "$@"
' startup-bench "$bench" "$@" "$program" "$floor"
