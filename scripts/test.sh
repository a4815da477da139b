#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throwaway PostgreSQL cluster that it starts and removes again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"
build=${TEVARO_BUILD_DIR:-$root/build}

pgdir=$("$root/scripts/pg-throwaway.sh" start)
# Settings and data of the run stay out of the user's own.
scratch=$(mktemp -d /tmp/tevaro-test-home.XXXXXX)
trap '"$root/scripts/pg-throwaway.sh" stop "$pgdir"; rm -rf "$scratch"' EXIT
# shellcheck disable=SC1091
source "$pgdir/env"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$scratch/config
export XDG_DATA_HOME=$scratch/data
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
