#!/usr/bin/env bash
# Runs a test command as an unprivileged user. The suite runs as root in CI, where every
# permission refusal is waived; this run is where those refusals are really exercised.
# Exits 77 (skipped) when not root, or when the user cannot reach the command.
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: not root, so the regular run already exercises permissions"
  exit 77
fi
as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
for file in "$@"; do
  if [[ -e $file ]] && ! "${as[@]}" test -r "$file"; then
    echo "skipped: $file is not readable by an unprivileged user (a folder on its path is closed)"
    exit 77
  fi
done
home=$(mktemp -d)
chown 65534:65534 "$home"
trap 'rm -rf "$home"' EXIT
cd "$home"
"${as[@]}" env HOME="$home" TMPDIR=/tmp "$@"
