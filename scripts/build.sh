#!/usr/bin/env bash
# Configures and builds into build/ (or $TEVARO_BUILD_DIR). With target names
# (tevaro, tevaro-till, ...) only those and what they need are built; without,
# everything (the tests and benchmarks too). All cores unless
# TEVARO_BUILD_JOBS says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TEVARO_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  echo "build.sh: configuring the build in $build ..." >&2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
if [ $# -gt 0 ]; then
  echo "build.sh: building $* ..." >&2
else
  echo "build.sh: building everything (program, tools, tests, benchmarks) ..." >&2
fi
ninja -C "$build" ${TEVARO_BUILD_JOBS:+-j "$TEVARO_BUILD_JOBS"} "$@"
