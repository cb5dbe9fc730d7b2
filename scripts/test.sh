#!/usr/bin/env bash
# Builds everything and runs every test (core, platform, editor, browser, fuzz smoke, the
# Debian package) under ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${DENDRIX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900

# The editor once more without Qt's private headers, as a newer Qt builds it: only the UI
# library and its tests.
plain=${DENDRIX_PLAIN_BUILD_DIR:-$build-plain-tree}
cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDENDRIX_TREE_ROWS_IN_PLACE=OFF \
  -DDENDRIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$plain" --parallel "$(nproc)" --target dendrix_ui_tests dendrix-cli
cd "$plain"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -R '^ui\.' -E '^ui\.x11_'
