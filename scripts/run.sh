#!/usr/bin/env bash
# Builds the editor and starts it from the staged application folder.
# Extra arguments go to the editor (for example a project file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${DENDRIX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
app="$build/app/dendrix"
if [[ ! -x "$app" ]]; then
  # Until the editor exists, show that the core reads the sample project.
  exec "$build/app/dendrix-cli" check "$build/app/Projects/Sample.dnx"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$@"
fi
exec "$app" "$@"
