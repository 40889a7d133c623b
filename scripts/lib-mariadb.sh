# Private MariaDB servers on 127.0.0.1: shared by scripts/test-db and scripts/run.

mariadb_bin() {
  for b in mariadbd mysqld; do
    for d in /usr/sbin /usr/bin /usr/libexec; do
      [ -x "$d/$b" ] && { echo "$d/$b"; return; }
    done
  done
  echo "mariadb server not installed: run scripts/install-deps" >&2
  return 1
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo 33306
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

# mariadb_start DIR DATABASE USER PASSWORD [PORT [SERVER-OPTION...]]
# The server options (--name=value) come after the built-in ones, so they win.
mariadb_start() {
  local dir=$1 db=$2 user=$3 pass=$4 port=${5:-}
  shift $(($# < 5 ? $# : 5))
  if [ -f "$dir/env" ] && mariadb_alive "$dir"; then
    echo "mariadb: already running in $dir" >&2
    return 0
  fi
  local bin
  bin=$(mariadb_bin)
  mkdir -p "$dir"
  [ -n "$port" ] || port=$(free_port)
  local runas=()
  [ "$(id -u)" -eq 0 ] && runas=(--user=root)
  if [ ! -d "$dir/data/mysql" ]; then
    mkdir -p "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" "${runas[@]}" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1 || {
      cat "$dir/install.log" >&2
      return 1
    }
  fi
  "$bin" --no-defaults --datadir="$dir/data" --socket="$dir/mysql.sock" --pid-file="$dir/mysql.pid" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve "${runas[@]}" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --lower-case-table-names=0 --log-error="$dir/error.log" "$@" >/dev/null 2>&1 &
  local i
  for i in $(seq 1 120); do
    mariadb --no-defaults --socket="$dir/mysql.sock" -uroot -e 'SELECT 1' >/dev/null 2>&1 && break
    sleep 0.5
  done
  if ! mariadb --no-defaults --socket="$dir/mysql.sock" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
    echo "mariadb: server did not start; see $dir/error.log" >&2
    tail -20 "$dir/error.log" >&2 || true
    return 1
  fi
  mariadb --no-defaults --socket="$dir/mysql.sock" -uroot <<SQL
CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$pass';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$pass';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost';
FLUSH PRIVILEGES;
SQL
  umask 077
  cat >"$dir/env" <<ENV
export WATTLORE_TEST_DB_HOST=127.0.0.1
export WATTLORE_TEST_DB_PORT=$port
export WATTLORE_TEST_DB_USER=$user
export WATTLORE_TEST_DB_PASS=$pass
export WATTLORE_TEST_DB_NAME=$db
export WATTLORE_TEST_DB_SOCKET=$dir/mysql.sock
ENV
}

# mariadb_start_demo DIR DATABASE USER PASSWORD [PORT]: a server with the footprint of a
# demo of a few devices. Every table of the schema is InnoDB, so the MyISAM key cache
# serves nothing and Aria holds only the system tables and large temporary tables;
# a smaller cache or log buffer only means more reads and flushes, never lost data.
mariadb_start_demo() {
  mariadb_start "$1" "$2" "$3" "$4" "${5:-}" \
    --innodb-buffer-pool-size=32M --innodb-log-buffer-size=4M \
    --key-buffer-size=1M --aria-pagecache-buffer-size=8M
}

mariadb_alive() {
  mariadb --no-defaults --socket="$1/mysql.sock" -uroot -e 'SELECT 1' >/dev/null 2>&1
}

mariadb_env() {
  [ -f "$1/env" ] || { echo "mariadb: no server in $1" >&2; return 1; }
  cat "$1/env"
}

mariadb_stop() {
  local dir=$1
  [ -f "$dir/mysql.pid" ] || return 0
  local pid
  pid=$(cat "$dir/mysql.pid")
  kill "$pid" 2>/dev/null || true
  local i
  for i in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null || true
}

# mariadb_apply_schema DIR DATABASE: applies the suite's schema script
# (Source/VxDB/sql/wattlore.sql) to the database: an empty one gets every table and
# the installation's rows, one made by an earlier version gains what it lacks (tables,
# columns, indexes, rows); rows that are there stay as they are.
mariadb_apply_schema() {
  local dir=$1 db=$2 sql
  sql="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/Source/VxDB/sql/wattlore.sql"
  mariadb --no-defaults --socket="$dir/mysql.sock" -uroot "$db" <"$sql"
}

# mariadb_set_admin_password DIR DATABASE FILE: an administrator without a password
# gets the one kept in FILE (made at random, mode 0600, when missing). The schema
# builds no password in.
mariadb_set_admin_password() {
  local dir=$1 db=$2 file=$3 pw digest
  if [ ! -s "$file" ]; then
    (umask 077 && od -An -N6 -tx1 /dev/urandom | tr -d ' \n' >"$file")
  fi
  pw=$(cat "$file")
  if [ -z "$pw" ] || [ ${#pw} -gt 15 ]; then
    echo "mariadb: $file must hold a password of 1 to 15 characters" >&2
    return 1
  fi
  # Stored form: the MD5 digest of the password padded with zero bytes to 64 bytes.
  digest=$({ printf '%s' "$pw"; head -c $((64 - ${#pw})) /dev/zero; } | md5sum | cut -d' ' -f1)
  mariadb --no-defaults --socket="$dir/mysql.sock" -uroot "$db" \
    -e "UPDATE t_user SET u_password='$digest' WHERE u_id=1 AND u_password=''"
}
