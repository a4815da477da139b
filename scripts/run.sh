#!/usr/bin/env bash
# Installs what is missing, builds, makes the local data folder and starts the
# program. On first use it also makes the demonstration account set DEMO there,
# so a new user can log in at once as SYSTEM or 001 (empty password).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build
"$root/scripts/build.sh"
build=${TEVARO_BUILD_DIR:-$root/build}
data=${XDG_DATA_HOME:-$HOME/.local/share}/Tevaro/tevaro/data
mkdir -p "$data"
if [ ! -e "$data/DEMO.db" ]; then
  # A failure here is reported but does not keep the program from starting.
  "$build/app/tevaro" --backend sqlite --server "$data" --new-account-set DEMO --demo \
    --description "演示账套（带演示数据）" ||
    echo "run.sh: the demonstration account set DEMO was not made" >&2
fi
exec "$build/app/tevaro" "$@"
