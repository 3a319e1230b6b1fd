#!/usr/bin/env bash
# Installs the missing Debian packages of the named groups with apt-get;
# through sudo only when not running as root.
#   build       what builds and runs the calculator
#   core-tests  GoogleTest, the MPFR oracle, ICU (the bidirectional oracle) and the
#               format check
#   end-to-end  Xvfb, two window managers (openbox and GNOME's mutter), xdotool,
#               xwd, ImageMagick and the accessibility bus; a Wayland compositor
#               with Qt's Wayland platform, and Qt's GTK platform theme for
#               GTK's dark scheme
#   package     what CPack needs for the Debian package and its dependencies
#   install-tests  the validators of desktop entries and AppStream data
#   package-checks  lintian, hardening-check (devscripts), and git and
#                   diffoscope to build the package twice and compare
#   cross-targets  the core on other targets: GCC for aarch64 with qemu-user,
#                  clang for WebAssembly (WASI) run by Node, MinGW-w64 for Windows
#   web         the web edition: clang for WebAssembly, Python's static
#               server, and Node with Debian's Chromium for its browser tests
#   bench       Google Benchmark, for the bench preset
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ pkgconf qt6-base-dev libxcb1-dev fonts-urw-base35 qt6-translations-l10n fonts-dejavu-core"
  [core-tests]="libgtest-dev libmpfr-dev libicu-dev clang-format"
  [end-to-end]="xvfb xauth openbox xdotool x11-utils x11-apps dbus at-spi2-core python3-pyatspi xclip imagemagick weston qt6-wayland qt6-gtk-platformtheme mutter"
  [package]="dpkg-dev file"
  [install-tests]="desktop-file-utils appstream"
  [package-checks]="lintian devscripts git diffoscope-minimal"
  [cross-targets]="g++-aarch64-linux-gnu qemu-user googletest clang lld wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs g++-mingw-w64-x86-64-posix"
  [web]="clang lld wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 cmake ninja-build python3 nodejs chromium"
  [bench]="libbenchmark-dev"
)

missing=()
for group in "$@"; do
  [[ -n ${groups[$group]:-} ]] || { echo "unknown package group: $group" >&2; exit 2; }
  for package in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
done
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
