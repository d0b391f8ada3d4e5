#!/usr/bin/env bash
# A throwaway PostgreSQL server for the results-store tests: a cluster of its
# own in a folder (normally in the build folder), reached only on a Unix
# socket in that folder, with trust for its one user "camera". The server
# refuses to run as root: as root it runs as the unprivileged user nobody.
#
# Sourced: postgres_start DIR prints the address the tests connect to;
# postgres_stop DIR stops it; postgres_resume DIR starts it again with its
# data. Run as a program (the tests that stop and start a server of their
# own): scripts/lib/postgres.sh start|stop|resume DIR.

# The newest installed server's programs (Debian's postgresql package).
postgres_bindir() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$dir/initdb" ] || { echo "no PostgreSQL server installed (Debian package postgresql)" >&2; return 1; }
  echo "$dir"
}

# Runs a command as the server's user: nobody when root, else oneself.
postgres_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

# postgres_folder PREFERRED: PREFERRED when the server's user can reach its
# parent and its socket path is short enough, else a new folder under /tmp.
postgres_folder() {
  local dir parent
  dir=$(realpath -m "$1")
  parent=$(dirname "$dir")
  mkdir -p "$parent"
  if [ ${#dir} -le 80 ] && postgres_as test -x "$parent"; then
    echo "$dir"
  else
    dir=$(mktemp -d /tmp/camera-postgres.XXXXXX)
    chmod 755 "$dir"
    echo "$dir/cluster"
  fi
}

# postgres_address DIR: the libpq address of the cluster in DIR.
postgres_address() { echo "postgresql:///postgres?host=$1/socket&user=camera"; }

# postgres_start DIR: a new cluster in DIR (an older one there is removed),
# started; prints its address. DIR must be reachable by the server's user,
# and short enough for a socket path.
postgres_start() {
  local dir=$1 bin
  bin=$(postgres_bindir) || return 1
  dir=$(realpath -m "$dir")
  if [ ${#dir} -gt 80 ]; then echo "postgres_start: $dir is too long for a socket path" >&2; return 1; fi
  postgres_stop "$dir" 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
  if ! postgres_as test -w "$dir"; then
    echo "postgres_start: the server's user cannot write $dir (a folder above it is closed to it)" >&2
    return 1
  fi
  postgres_as mkdir "$dir/socket"
  postgres_as "$bin/initdb" -D "$dir/data" -U camera -A trust -E UTF8 --no-locale --no-sync \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
  postgres_resume "$dir"
}

# postgres_resume DIR: starts the cluster in DIR again, its data kept; prints its address.
postgres_resume() {
  local dir bin
  dir=$(realpath -m "$1")
  bin=$(postgres_bindir) || return 1
  # No TCP at all; no disk flushes (the cluster is thrown away).
  postgres_as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses= -k $dir/socket -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >"$dir/pg_ctl.log" 2>&1 || { cat "$dir/pg_ctl.log" "$dir/server.log" >&2; return 1; }
  postgres_address "$dir"
}

# postgres_stop DIR: stops the cluster in DIR at once (its clients are cut off).
postgres_stop() {
  local dir=$1 bin
  [ -f "$dir/data/postmaster.pid" ] || return 0
  bin=$(postgres_bindir) || return 1
  postgres_as "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    start) postgres_start "$2" ;;
    stop) postgres_stop "$2" ;;
    resume) postgres_resume "$2" ;;
    *) echo "usage: $0 start|stop|resume DIR" >&2; exit 2 ;;
  esac
fi
