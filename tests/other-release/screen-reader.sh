#!/usr/bin/env bash
# The blind user's session with Orca (tests/e2e/screen_reader_e2e.py) on
# Debian 13, against the package DEB installed into the root of in-root.sh:
# the Qt and the Orca of that release. Needs root or sudo for the root.
# Exit status 77 (skipped) on any other release than Debian 12.
#   tests/other-release/screen-reader.sh DEB
set -euo pipefail
(($# == 1)) || { echo "usage: $0 DEB" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
. "$here/roots.sh"
on_debian_12_only
# The packages of the screen-reader group of scripts/install-packages.sh.
packages=$(sed -n 's/^ *\[screen-reader\]="\(.*\)"$/\1/p' "$here/../../scripts/install-packages.sh")
[[ -n $packages ]] || { echo "FAIL no screen-reader packages in install-packages.sh" >&2; exit 1; }
"${sudo[@]}" env KL_ROOT_SCRIPT=screen_reader_e2e.py KL_ROOT_PACKAGES="$packages" \
  "$here/in-root.sh" "$(realpath "$1")" /nonexistent 1600x1200
