#!/usr/bin/env bash
# Installs what is missing, builds, makes the local data folder and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build
"$root/scripts/build.sh"
build=${TEVARO_BUILD_DIR:-$root/build}
data=${XDG_DATA_HOME:-$HOME/.local/share}/Tevaro/tevaro/data
mkdir -p "$data"
exec "$build/app/tevaro" "$@"
