#!/usr/bin/env bash
# The calculator's windows on Debian 12 (this machine, PROGRAM) and on
# Debian 13 (the package DEB installed into a root made by debootstrap, see
# in-root.sh), each saved by capture_windows.py and compared pixel for pixel
# by compare_windows.py: the program must look the same on the Qt of both.
# Three times: as is, under GTK's dark scheme and at twice the size. The
# pictures and the differing pixels go to OUT/VARIANT/{bookworm,trixie,differences}.
# Needs root or sudo for debootstrap and chroot; the program itself runs as an
# ordinary user on both sides. Exit status 77 (skipped) on any other release.
#   tests/other-release/run.sh DEB PROGRAM OUT
set -euo pipefail
(($# == 3)) || { echo "usage: $0 DEB PROGRAM OUT" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
deb=$(realpath "$1") program=$(realpath "$2") out=$(realpath -m "$3")

. "$here/roots.sh"
on_debian_12_only

rm -rf "$out"
mkdir -p "$out"
failed=0
# Name, scale, screen, environment.
while read -r -u 3 variant scale screen environment; do
  echo "=== $variant"
  dir=$out/$variant
  # shellcheck disable=SC2086 # the environment is a list of words
  env $environment "$here/../e2e/run_e2e.sh" "$here/capture_windows.py" "$program" "$screen" \
    "$dir/bookworm"
  # shellcheck disable=SC2086
  "${sudo[@]}" "$here/in-root.sh" "$deb" "$dir/trixie" "$screen" $environment
  python3 "$here/compare_windows.py" "$dir/bookworm" "$dir/trixie" "$dir/differences" "$scale" ||
    failed=1
done 3<<'VARIANTS'
plain 1 1600x1200
dark 1 1600x1200 QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
twice 2 3400x2600 QT_SCALE_FACTOR=2
VARIANTS
exit "$failed"
