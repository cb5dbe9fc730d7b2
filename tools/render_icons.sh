#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from its SVG; run after changing the SVG and
# commit the PNGs (the build only installs them). Needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
dir=$(cd "$(dirname "$0")/../resources/desktop/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$dir/$size.png" "$dir/io.github.corvane.Dendrix.svg"
done
