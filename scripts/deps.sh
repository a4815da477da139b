#!/usr/bin/env bash
# Installs what the project needs on Debian 12, only what is missing.
# Usage: scripts/deps.sh [build|test]
set -euo pipefail
want=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
      libsodium-dev libxlsxwriter-dev libpq-dev libsqlite3-dev fonts-noto-cjk qt6-translations-l10n)
if [ "${1:-build}" = test ]; then
  want+=(postgresql-15 xvfb poppler-utils)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
