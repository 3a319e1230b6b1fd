#!/usr/bin/env bash
# Builds the core, the vectors runner and the core's GoogleTest tables for
# each other target, and runs them through the target's emulator on the
# vectors written on x86-64:
#   aarch64  Debian's cross GCC, run under qemu-aarch64
#   wasm32   the web edition's own module, which scripts/web.sh builds once
#            for the page as well, run under Node through the page's loader
#   mingw64  MinGW-w64 GCC for Windows, built only (no Windows to run it on)
#   tests/cross/run-targets.sh VECTORS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

vectors=$(realpath "$1")
shift
targets=("$@")
((${#targets[@]})) || targets=(aarch64 wasm32 mingw64)

declare -A toolchain=(
  [aarch64]=cmake/toolchain-aarch64-linux-gnu.cmake
  [mingw64]=cmake/toolchain-mingw-w64-x86_64.cmake
)

for target in "${targets[@]}"; do
  echo "=== cross $target"
  if [[ $target == wasm32 ]]; then
    scripts/web.sh --build
    node tests/web/run-vectors.mjs build/web-files/kasterby_core.wasm "$vectors"
    continue
  fi
  build=build/cross-$target
  cmake -S tests/cross/target -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$PWD/${toolchain[$target]}" -DKL_VECTORS="$vectors" > "$build.configure.log" ||
    { cat "$build.configure.log"; exit 1; }
  if [[ $target == mingw64 ]]; then
    cmake --build "$build" --target run_vectors core_tests
    file "$build/run_vectors.exe"
  else
    cmake --build "$build"
    cmake --build "$build" --target core_tests
    ctest --test-dir "$build" --output-on-failure
  fi
done
