#!/usr/bin/env bash
# Builds and tests everything on a fresh Debian 12 machine: installs the
# missing packages, then builds a release build (assertions on) and an
# ASan+UBSan build and runs every test in both: the core's tables and MPFR
# comparisons, the window tests on Qt's offscreen platform, and the
# end-to-end test under Xvfb with openbox and the accessibility bus.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh build core-tests end-to-end

for preset in release asan; do
  echo "=== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" --parallel 2
done
