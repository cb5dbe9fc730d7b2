#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n cmake ninja-build g++ pkg-config
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libglib2.0-bin xvfb xauth xdotool xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl
  python3-pil chromium firefox-esr fonts-dejavu-core
  libxml2-dev
  libtasn1-doc
  dpkg-dev file lintian appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Browser tests drive Debian's chromium through playwright-core and its firefox-esr through
# puppeteer-core; no browser is downloaded.
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -f "$root/tests/browser/package.json" ]] && ! node "$root/tests/browser/modules_present.js"; then
  echo "setup: installing the browser tests' npm packages"
  (cd "$root/tests/browser" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
