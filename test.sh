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
# for aarch64, WebAssembly and Windows (the cross-* presets) and checked on
# the vectors, and so is the web edition's own module. Last, the page in Chromium, Firefox and WebKit (with
# the tables of behaviour, which the release build's end-to-end tests ran
# against the desktop), and every window of the page compared with the
# desktop's, region by region, pixel for pixel.
# Every phase runs, whatever the others did, but for those that need what a
# failed one makes; each says what it ran, passed, failed and skipped, and
# why it skipped, and the end sums the phases up. Exit 0 only when none failed.
set -uo pipefail
cd "$(dirname "$0")"
# All of it read before it runs, so that editing it meanwhile changes nothing.
{

scripts/install-packages.sh build core-tests end-to-end screen-reader package install-tests package-checks \
  cross-targets web other-release || exit 1

summary=$PWD/build/test-summary.txt
mkdir -p build
: >"$summary"
declare -A result
# phase NAME NEEDS COMMAND...: runs COMMAND as the phase NAME, unless a
# phase that it needs (NEEDS, names separated by commas, or -) did not pass.
phase() {
  local name=$1 needs=$2 start=$SECONDS need
  shift 2
  for need in ${needs//,/ }; do
    [[ $need == - || ${result[$need]:-} == passed ]] && continue
    result[$name]="skipped"
    echo "$name: skipped, since $need did not pass" | tee -a "$summary"
    return
  done
  echo "=== $name"
  if "$@"; then result[$name]=passed; else result[$name]=FAILED; fi
  echo "$name: ${result[$name]} in $((SECONDS - start)) s" | tee -a "$summary"
}

# The package's configuration and the sanitizers' build, each with its
# counts and the reasons of its skips.
build_phase() { cmake --preset "$1" && cmake --build --preset "$1"; }
ctest_phase() {
  local preset=$1 tests=$2 status=0
  ctest --preset "$tests" --parallel 2 --output-junit "$PWD/build/$preset-junit.xml" || status=$?
  scripts/ctest-summary.py "$preset" "build/$preset-junit.xml" "$summary" || status=1
  return "$status"
}
phase release-build - build_phase release
phase release release-build ctest_phase release full
phase asan-build - build_phase asan
phase asan asan-build ctest_phase asan asan

# The core on aarch64 (qemu), WebAssembly (Node's WASI) and Windows (Wine
# where it is installed, else built only) must reproduce the vectors the
# release tests wrote from MPFR (whatever other release tests did): the
# cross-* presets. Then the web edition's own module, built once for the
# page, on the same vectors through the page's loader.
cross_phase() {
  cmake --preset "cross-$1" && cmake --build --preset "cross-$1" && ctest --preset "cross-$1" || return 1
  [[ $1 != mingw64 ]] || file build/cross-mingw64/tests/cross/target/run_vectors.exe | grep -q 'PE32+ executable'
}
page_core_phase() {
  scripts/web.sh --build && node tests/web/run-vectors.mjs build/web-files/kasterby_core.wasm build/release/tests/core/cross/vectors.txt
}
for target in aarch64 wasm32 mingw64; do
  phase "cross-$target" release-build cross_phase "$target"
done
phase web-build release-build page_core_phase

# The browser tests on the page built above (Playwright's test runner driving
# Debian's Chromium, and through puppeteer-core and selenium-webdriver its
# Firefox ESR and WebKitGTK, one engine after the other, each with its count
# and time: no browser of the libraries' own can be downloaded, so none is
# asked for).
web_setup() {
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
    npm ci --no-audit --no-fund --loglevel=error)
}
web_project() {
  (cd tests/web && KL_SUMMARY_FILE=$summary npx playwright test --project="$1")
}
phase web-setup web-build web_setup
for project in chromium phone firefox webkit; do
  phase "web-$project" web-setup web_project "$project"
done
# Every window of the page beside the desktop program's, pixel for pixel:
# fails when a region (a control, a label, a picture, the background) of
# any window differs by more than its budget.
phase compare release-build,web-build,web-setup tests/compare/compare_windows.sh build/release/app/kasterby-levels

echo
echo "=== summary of ./test.sh"
cat "$summary"
passed=0 failed=0 skipped=0
for name in "${!result[@]}"; do
  case ${result[$name]} in
    passed) ((++passed)) ;;
    skipped) ((++skipped)) ;;
    *) ((++failed)) ;;
  esac
done
echo "phases: $passed passed, $failed failed, $skipped skipped"
((failed == 0 && skipped == 0))
exit
}
