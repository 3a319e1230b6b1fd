#!/usr/bin/env bash
# Builds the core, the vectors runner and (where C++ has exceptions) the
# core's GoogleTest tables for each other target, and runs them through the
# target's emulator on the vectors written on x86-64:
#   aarch64  Debian's cross GCC, run under qemu-aarch64
#   wasm32   clang for WASI, run under Node's WASI (runner only: no exceptions)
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
  [wasm32]=cmake/toolchain-wasm32-wasi.cmake
  [mingw64]=cmake/toolchain-mingw-w64-x86_64.cmake
)
declare -A tables=([aarch64]=ON [wasm32]=OFF [mingw64]=ON)

for target in "${targets[@]}"; do
  echo "=== cross $target"
  build=build/cross-$target
  cmake -S tests/cross/target -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$PWD/${toolchain[$target]}" -DKL_VECTORS="$vectors" \
    -DKL_CORE_TABLES="${tables[$target]}" > "$build.configure.log" ||
    { cat "$build.configure.log"; exit 1; }
  if [[ $target == mingw64 ]]; then
    cmake --build "$build" --target run_vectors core_tests
    file "$build/run_vectors.exe"
  else
    cmake --build "$build"
    [[ ${tables[$target]} == OFF ]] || cmake --build "$build" --target core_tests
    ctest --test-dir "$build" --output-on-failure
  fi
done
