#!/usr/bin/env bash
# Builds and tests everything on a fresh Debian 12 machine: installs the
# missing packages, then builds a release build (assertions on) and an
# ASan+UBSan build and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkgconf libgtest-dev libmpfr-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

for preset in release asan; do
  echo "=== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" --parallel 2
done
