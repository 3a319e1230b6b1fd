#!/usr/bin/env bash
# Builds the web edition of the calculator into build/web/ (the page's files,
# the core compiled to WebAssembly, the icon and the pictures, each named after
# its content but index.html, and the service worker with the list of them
# all) and serves it on
# http://127.0.0.1:8080/ with Python's static server.
#   scripts/web.sh           build and serve
#   scripts/web.sh --build   build only
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh web

core_build=build/web-core
mkdir -p build
cmake -S web -B "$core_build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  --toolchain "$PWD/cmake/toolchain-wasm32-wasi.cmake" > "$core_build.configure.log" 2>&1 ||
  { cat "$core_build.configure.log"; exit 1; }
cmake --build "$core_build"

# The page's files under their own names, then the release: the same files
# named after their content, which the service worker keeps whole.
files=build/web-files
out=build/web
rm -rf "$files"
mkdir -p "$files/icon" "$files/pictures"
cp web/index.html web/*.css web/*.js web/manifest.webmanifest "$core_build/kasterby_core.wasm" "$files/"
cp resources/icon/kasterby-levels-{32,128,192,256,512,maskable-512}.png resources/icon/kasterby-levels.svg \
  "$files/icon/"
cp resources/pictures/*.jpg "$files/pictures/"
# The windows' texts, places, sizes, colours and fonts, from the desktop's
# forms: forms.css, and index.html with its marks filled.
node scripts/web-forms.mjs "$files"
node scripts/web-release.mjs "$files" "$out"

[[ ${1:-} == --build ]] && exit 0
echo "Serving the calculator on http://127.0.0.1:8080/ (Ctrl+C stops)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out"
