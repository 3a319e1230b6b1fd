#!/usr/bin/env bash
# Builds and tests everything on a fresh Debian 12 or 13 machine: installs the
# missing packages, then builds the package's own configuration (release:
# -O3, NDEBUG) and an assertions build with ASan+UBSan. Both run the core's
# tables and MPFR comparisons and the window tests on Qt's offscreen
# platform; the release build also runs the end-to-end tests under Xvfb
# with openbox (the shared tables of behaviour under GNOME's mutter too) and
# the accessibility bus, and a blind user's session with the screen reader
# Orca, installs the program into a prefix,
# builds, installs (apt-get) and removes its Debian package, and builds the
# package as users do from two clones of the commit, which must be the same
# byte for byte and pass hardening-check and lintian; on Debian 12 it also
# installs the package into a Debian 13 root (debootstrap, cached in
# /var/cache/kasterby-levels) and compares its windows there with these,
# pixel for pixel (tests/other-release/). Then the core is built
# for aarch64, WebAssembly (the web edition's own module) and Windows and
# checked on the vectors. Last, the page in Chromium, Firefox and WebKit (with
# the tables of behaviour, which the release build's end-to-end tests ran
# against the desktop), and every window of the page compared with the
# desktop's, region by region, pixel for pixel.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh build core-tests end-to-end screen-reader package install-tests package-checks \
  cross-targets web other-release

for preset in release asan; do
  echo "=== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" --parallel 2
done

# The core on aarch64 (qemu), WebAssembly (the web edition's own module, built
# here once for the page too, under Node) and Windows (built only) must
# reproduce the vectors the release tests wrote from MPFR.
tests/cross/run-targets.sh build/release/tests/core/cross/vectors.txt

# The browser tests on the page built above (Playwright's test runner driving
# Debian's Chromium, and through puppeteer-core and selenium-webdriver its
# Firefox ESR and WebKitGTK, one engine after the other, each with its count
# and time: no browser of the libraries' own can be downloaded, so none is
# asked for).
(cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error &&
  npm test)
# Every window of the page beside the desktop program's, pixel for pixel:
# fails when a region (a control, a label, a picture, the background) of
# any window differs by more than its budget.
tests/compare/compare_windows.sh build/release/app/kasterby-levels
