#!/usr/bin/env bash
# Installs the missing Debian packages of the named groups with apt-get;
# through sudo only when not running as root.
#   build       what builds and runs the calculator
#   core-tests  GoogleTest, the MPFR oracle, ICU (the bidirectional oracle), the
#               format check and the locales' sources (the tests compile the
#               locales they run under themselves)
#   end-to-end  Xvfb, two window managers (openbox and GNOME's mutter), xdotool,
#               xwd, ImageMagick and the accessibility bus; a Wayland compositor
#               with Qt's Wayland platform, and Qt's GTK platform theme for
#               GTK's dark scheme
#   screen-reader  Orca with speech-dispatcher and espeak-ng, for the session
#                  of a blind user (its Russian locale is built with localedef
#                  from the locales package's sources)
#   package     what CPack needs for the Debian package and its dependencies
#   install-tests  the validators of desktop entries and AppStream data
#   package-checks  lintian, hardening-check (devscripts), and git and
#                   diffoscope to build the package twice and compare
#   cross-targets  the core on other targets: GCC for aarch64 with qemu-user,
#                  clang for WebAssembly (WASI) run by Node, MinGW-w64 for Windows
#   web         the web edition: clang for WebAssembly, Python's static
#               server, and Node with Debian's Chromium, Firefox ESR and
#               WebKitGTK (its WebDriver and MiniBrowser, which needs an X
#               server, Xvfb; xclip is its clipboard, locales its language,
#               ImageMagick cuts its pictures of elements)
#               for its browser tests
#   other-release  debootstrap, for the root of Debian 13 that the package is
#                  checked in
#   bench       Google Benchmark, for the bench preset
# Runs on Debian 12 and Debian 13: where the releases name a package
# differently, the name is chosen by what this one has. An entry
# COMMAND=PACKAGE installs PACKAGE only where no COMMAND is on the PATH
# (Debian's nodejs has no npm; a Node installed from elsewhere may have one,
# which Debian's npm would conflict with).
set -euo pipefail

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# Whether apt knows a package of this name that it could install.
installable() {
  [[ $(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p') =~ ^[0-9] ]]
}

# WebAssembly's libc++ and compiler runtime exist once per clang version
# (14 on Debian 12, 19 on Debian 13); they must be those of the clang that
# `clang++` runs: the installed one, or else the one package clang brings.
wasm_runtime() {
  local majors=() major
  major=$(clang -dumpversion 2>/dev/null) && majors+=("${major%%.*}")
  major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p')
  [[ -n $major ]] && majors+=("${major%%$'\n'*}")
  for major in "${majors[@]}"; do
    if installable "libc++-$major-dev-wasm32" && installable "libclang-rt-$major-dev-wasm32"; then
      # LLVM's archiver of that version: GNU ar cannot index wasm objects.
      echo "libc++-$major-dev-wasm32 libclang-rt-$major-dev-wasm32 llvm-$major"
      return
    fi
  done
  return 1
}

declare -A groups=(
  [build]="cmake ninja-build g++ pkgconf qt6-base-dev libxcb1-dev libwayland-dev fonts-urw-base35 qt6-translations-l10n fonts-dejavu-core"
  [core-tests]="libgtest-dev libmpfr-dev libicu-dev clang-format locales"
  [end-to-end]="xvfb xauth openbox xdotool x11-utils x11-apps dbus at-spi2-core python3-pyatspi xclip imagemagick weston qt6-wayland qt6-gtk-platformtheme mutter"
  [screen-reader]="orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng libao4 locales"
  [package]="dpkg-dev file"
  [install-tests]="desktop-file-utils appstream"
  [package-checks]="lintian devscripts git diffoscope-minimal"
  [cross-targets]="g++-aarch64-linux-gnu qemu-user googletest clang lld wasi-libc @wasm-runtime nodejs npm=npm g++-mingw-w64-x86-64-posix"
  [web]="clang lld wasi-libc @wasm-runtime cmake ninja-build python3 nodejs npm=npm ca-certificates chromium firefox-esr webkit2gtk-driver xvfb xclip locales imagemagick"
  [other-release]="debootstrap"
  [bench]="libbenchmark-dev"
)

# A fresh root may have no package lists yet.
if [[ " $* " =~ \ (cross-targets|web)\  ]]; then
  if ! runtime=$(wasm_runtime); then
    "${sudo[@]}" apt-get update -qq
    runtime=$(wasm_runtime) || { echo "no WebAssembly libc++ for this clang" >&2; exit 1; }
  fi
fi

missing=()
for group in "$@"; do
  [[ -n ${groups[$group]:-} ]] || { echo "unknown package group: $group" >&2; exit 2; }
  for package in ${groups[$group]//@wasm-runtime/${runtime:-}}; do
    if [[ $package == *=* ]]; then
      command -v "${package%%=*}" >/dev/null && continue
      package=${package#*=}
    fi
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
done
((${#missing[@]})) || exit 0

echo "Installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
