#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throwaway PostgreSQL cluster that it starts and removes again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"
build=${TEVARO_BUILD_DIR:-$root/build}

pgdir=$("$root/scripts/pg-throwaway.sh" start)
trap '"$root/scripts/pg-throwaway.sh" stop "$pgdir"' EXIT
# shellcheck disable=SC1091
source "$pgdir/env"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$(mktemp -d /tmp/tevaro-test-config.XXXXXX)
export XDG_DATA_HOME=$XDG_CONFIG_HOME
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
