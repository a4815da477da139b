#!/usr/bin/env bash
# Builds, generates the large account set on SQLite and on a throwaway
# PostgreSQL cluster, runs the approval, query, query-window and user-path
# benchmarks on both and
# prints their tables. Extra arguments go to the generator, e.g.
#   bash bench/run.sh --goods 20011 --document-lines 200000 --till-lines 100000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
"$root/scripts/build.sh" >/dev/null
build=${TEVARO_BUILD_DIR:-$root/build}
bench="$build/bench/tevaro-bench"

work=$(mktemp -d /tmp/tevaro-bench.XXXXXX)
pgdir=$("$root/scripts/pg-throwaway.sh" start)
trap '"$root/scripts/pg-throwaway.sh" stop "$pgdir"; rm -rf "$work"' EXIT
# shellcheck disable=SC1091
source "$pgdir/env"

run_on() {
  local target=("$@")
  echo "== ${target[1]}"
  "$bench" generate "${target[@]}" --account-set BENCH "${generate[@]}"
  echo
  "$bench" approve "${target[@]}" --account-set BENCH
  echo
  "$bench" query "${target[@]}" --account-set BENCH
  echo
  "$bench" querywindows "${target[@]}" --account-set BENCH
  echo
  # What a user waits for, beside a set a fifth of the size (the growth).
  "$bench" generate "${target[@]}" --account-set SMALL --goods 20011 --warehouses 5 --document-lines 100000 --till-lines 50000 >/dev/null
  "$bench" userpath "${target[@]}" --account-set BENCH --against SMALL
  echo
  # Last: the stocktake changes the stock of the sets it runs on. Beside the
  # large set, one of a tenth and one of a hundredth of its stock rows.
  "$bench" generate "${target[@]}" --account-set TENTH --goods 10000 --warehouses 20 --document-lines 100000 --till-lines 50000 >/dev/null
  "$bench" generate "${target[@]}" --account-set HUNDREDTH --goods 1000 --warehouses 20 --document-lines 10000 --till-lines 5000 >/dev/null
  "$bench" stocktake "${target[@]}" --account-sets BENCH,TENTH,HUNDREDTH
  echo
}

generate=("$@")
run_on --backend sqlite --server "$work"
run_on --backend postgresql --server "$TEVARO_TEST_PG_HOST" --user "$TEVARO_TEST_PG_USER"
