#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: initdb into a temporary
# folder as an unprivileged user, listening on a private Unix socket only.
#   scripts/pg-throwaway.sh start   prints the folder; exports go to <folder>/env
#   scripts/pg-throwaway.sh stop FOLDER
#   scripts/pg-throwaway.sh halt FOLDER    stops the server, keeps the cluster
#   scripts/pg-throwaway.sh resume FOLDER  starts a halted cluster's server again
set -euo pipefail
pgbin=/usr/lib/postgresql/15/bin
cmd=${1:?start or stop}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

serve() {
  as_owner "$pgbin/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $1/sock -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null
}

owned() {
  case "$1" in /tmp/tevaro-pg.*) ;; *) echo "refusing to touch $1" >&2; exit 1 ;; esac
}

case "$cmd" in
start)
  dir=$(mktemp -d /tmp/tevaro-pg.XXXXXX)
  mkdir -p "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$dir"; fi
  chmod 700 "$dir"
  as_owner "$pgbin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=reject \
    --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  serve "$dir"
  # Daily work and account-set creation need no superuser: the tests use an
  # ordinary role that may create databases.
  "$pgbin/psql" -h "$dir/sock" -U postgres -d postgres -qAt \
    -c "CREATE ROLE tevaro LOGIN CREATEDB" >/dev/null
  chmod 711 "$dir"
  cat >"$dir/env" <<ENV
export TEVARO_TEST_PG_HOST=$dir/sock
export TEVARO_TEST_PG_USER=tevaro
export TEVARO_REQUIRE_PG=1
ENV
  echo "$dir"
  ;;
stop)
  dir=${2:?folder}
  owned "$dir"
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
halt)
  dir=${2:?folder}
  owned "$dir"
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
resume)
  dir=${2:?folder}
  owned "$dir"
  serve "$dir"
  ;;
*)
  echo "usage: $0 start | stop|halt|resume FOLDER" >&2
  exit 2
  ;;
esac
