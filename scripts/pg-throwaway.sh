#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: initdb into a temporary
# folder as an unprivileged user, listening on a private Unix socket only.
#   scripts/pg-throwaway.sh start   prints the folder; exports go to <folder>/env
#   scripts/pg-throwaway.sh stop FOLDER
set -euo pipefail
pgbin=/usr/lib/postgresql/15/bin
cmd=${1:?start or stop}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  dir=$(mktemp -d /tmp/tevaro-pg.XXXXXX)
  mkdir -p "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$dir"; fi
  chmod 700 "$dir"
  as_owner "$pgbin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=reject \
    --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir/sock -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null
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
  case "$dir" in /tmp/tevaro-pg.*) ;; *) echo "refusing to remove $dir" >&2; exit 1 ;; esac
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop FOLDER" >&2
  exit 2
  ;;
esac
