#!/usr/bin/env bash
# Times a paste from a clipboard owner that never answers, under a virtual
# X server, with the calculator of the build tree BUILD_DIR (bench preset).
#   bench/clipboard/run.sh BUILD_DIR
set -euo pipefail
if [[ $# -lt 1 || $1 == -* ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(realpath "$1")
bench=$build/bench/clipboard/clipboard-bench
owner=$build/bench/clipboard/stalled-clipboard-owner
for file in "$bench" "$owner"; do
  [[ -x $file ]] || { echo "$file is missing: build with the bench preset first" >&2; exit 1; }
done

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" sh -c '
  owner=$1 bench=$2
  "$owner" > "$XDG_RUNTIME_DIR/owner" &
  stalled=$!
  trap "kill $stalled" EXIT
  until grep -q owning "$XDG_RUNTIME_DIR/owner"; do sleep 0.1; done
  env -u LC_ALL -u LC_NUMERIC LANG=ru_RU.UTF-8 QT_QPA_PLATFORM=xcb "$bench"
' clipboard-bench "$owner" "$bench"
