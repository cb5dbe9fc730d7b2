#!/usr/bin/env bash
# Builds the Debian package: installs what building needs, builds (reusing the build folder the
# two other commands use), and leaves dendrix_<version>_<arch>.deb in OUTDIR (default: the build
# folder). Usage: scripts/package.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${DENDRIX_BUILD_DIR:-$root/build}
mkdir -p "${1:-$build}"
outdir=$(cd "${1:-$build}" && pwd)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# cpack installs the built programs into its own staging folder with the prefix /usr, strips
# them, computes the dependencies with dpkg-shlibdeps and writes the package.
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$staging" >"$staging/cpack.log" 2>&1 || {
    cat "$staging/cpack.log" >&2
    exit 1
}
for deb in "$staging"/*.deb; do
    mv "$deb" "$outdir/"
    echo "$outdir/$(basename "$deb")"
done
