#!/usr/bin/env bash
# Installs what is missing, builds, makes the local data folder and starts the
# program. On first use it also makes the demonstration account set DEMO there,
# so a new user can log in at once as SYSTEM or 001 (empty password).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "run.sh: checking what the build needs ..." >&2
"$root/scripts/deps.sh" build
# Only what is run here: the program and the till tool (the test command builds the rest).
"$root/scripts/build.sh" tevaro tevaro-till
build=${TEVARO_BUILD_DIR:-$root/build}
data=${XDG_DATA_HOME:-$HOME/.local/share}/Tevaro/tevaro/data
# Owner-only, like the account-set files the program makes in it.
(umask 077 && mkdir -p "$data")
if [ ! -e "$data/DEMO.db" ]; then
  echo "run.sh: making the demonstration account set DEMO ..." >&2
  # A failure here is reported but does not keep the program from starting.
  "$build/app/tevaro" --backend sqlite --server "$data" --new-account-set DEMO --demo \
    --description "演示账套（带演示数据）" ||
    echo "run.sh: the demonstration account set DEMO was not made" >&2
fi
echo "run.sh: starting the program" >&2
exec "$build/app/tevaro" "$@"
