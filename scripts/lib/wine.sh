# The Wine stage of scripts/test: the cross-built Windows layers against the
# simulator, in a Wine prefix made for this run and removed afterwards.
#
# A fresh prefix maps the host's serial devices to COM ports (COM1 is
# /dev/ttyS0, the system console here); Wine only checks that the device
# exists and opens nothing until a program opens the port. Every such mapping
# is removed before a case runs, and the cases use COM7 only, mapped through
# HKLM\Software\Wine\Ports to a link the simulator points at its
# pseudo-terminal.

WINE_PACKAGES=(g++-mingw-w64-x86-64 wine64 wine)
WINE_COM=COM7

# Processes started with this prefix in their environment: the servers, the
# prefix's services and anything a case left behind.
wine_processes() {
  local prefix=$1 proc pid
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "$pid"
  done
  return 0
}

# wine_start_server: a wineserver of our own in the foreground, so that
# its id is known; waits until it takes connections.
wine_start_server() {
  "${wine_env[@]}" wineserver -f -p &
  wine_server_pid=$!
  # The server works in a folder of its own under /tmp and makes its socket
  # there; the folder is removed with the run.
  for _ in $(seq 100); do
    if [ -S "/proc/$wine_server_pid/cwd/socket" ]; then
      wine_server_dirs+=("$(readlink "/proc/$wine_server_pid/cwd")")
      return 0
    fi
    kill -0 "$wine_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "wineserver did not start" >&2
  return 1
}

wine_stop_server() {
  [ -n "${wine_server_pid:-}" ] || return 0
  "${wine_env[@]}" wineserver -k 2>/dev/null || true
  wait "$wine_server_pid" 2>/dev/null || true
  wine_server_pid=
}

# Ends, by id, whatever still runs with the prefix, then removes the run's
# folder and the servers' folders.
wine_teardown() {
  local prefix=$1 root=$2 pids dir
  wine_stop_server
  pids=$(wine_processes "$prefix")
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null || true
    sleep 1
    pids=$(wine_processes "$prefix")
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  fi
  rm -rf "$root"
  for dir in "${wine_server_dirs[@]}"; do
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
}

# wine_cases DRIVER EXE CLI: runs the Wine cases, those of the camera layer
# (EXE) and those of the program camera-cli (CLI, its .exe); fails when one
# fails.
wine_cases() (
  set -euo pipefail
  local driver exe cli root prefix link entry target com=${WINE_COM,,}
  driver=$(realpath "$1")
  exe=$(realpath "$2")
  cli=$(realpath "$3")
  root=$(mktemp -d /tmp/camera-wine.XXXXXX)
  chmod 700 "$root"
  prefix=$root/prefix
  link=$root/ports/$com
  mkdir -m 700 "$prefix" "$root/ports"
  # No display (console programs only), no Mono or Gecko set-up, a C locale
  # whose file names are UTF-8 and whose ANSI code page is not.
  wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
            WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8)
  wine_server_pid=
  wine_server_dirs=()
  trap 'wine_teardown "$prefix" "$root"' EXIT

  # Wine's set-up talks a lot; its words are shown only when it fails.
  wine_start_server
  "${wine_env[@]}" wineboot -i >"$root/wineboot.log" 2>&1 || { cat "$root/wineboot.log"; return 1; }
  "${wine_env[@]}" wine reg add 'HKLM\Software\Wine\Ports' /v "$WINE_COM" /t REG_SZ /d "$link" /f >/dev/null
  # The mount manager maps the ports when the prefix's services start: restart
  # them so that it reads the mapping, then take away every other one.
  wine_stop_server
  wine_start_server
  "${wine_env[@]}" wine reg query 'HKLM\Software\Wine\Ports' >/dev/null
  for _ in $(seq 100); do
    [ -L "$prefix/dosdevices/$com" ] && break
    sleep 0.1
  done
  for entry in "$prefix"/dosdevices/*; do
    case ${entry##*/} in
      "$com") ;;
      com* | lpt*) echo "removing the prefix's mapping ${entry##*/} -> $(readlink "$entry")"; rm -f "$entry" ;;
    esac
  done
  for entry in "$prefix"/dosdevices/*; do
    target=$(readlink "$entry")
    case $target in
      /dev/*) echo "the prefix still maps ${entry##*/} to $target" >&2; return 1 ;;
    esac
  done
  [ "$(readlink "$prefix/dosdevices/$com")" = "$link" ] || { echo "$WINE_COM is not mapped to $link" >&2; return 1; }

  "${wine_env[@]}" CAMERA_WINE_CASES="$exe" CAMERA_WINE_CLI="$cli" CAMERA_WINE_PORT_LINK="$link" CAMERA_WINE_COM="$WINE_COM" "$driver"
)
