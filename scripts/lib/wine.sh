# The Wine stage of scripts/test: the cross-built Windows layers against the
# simulator, in a Wine prefix made for this run and removed afterwards.
#
# A fresh prefix maps the host's serial devices to COM ports (COM1 is
# /dev/ttyS0, the system console here); Wine only checks that the device
# exists and opens nothing until a program opens the port. Every such mapping
# is removed before a case runs, and the cases use the ports of WINE_PORTS
# only, each mapped through HKLM\Software\Wine\Ports to a link that a
# simulator points at its pseudo-terminal. Several drivers run the cases at
# once, each on a port of its own.

# The ports the prefix may map, one per driver running at once: WINE_COM,
# the one the window cases, the installer's case and scripts/run use, first.
# All are Windows device names (COM1 to COM9), as a plugged-in adapter's port
# mostly is, so that every case sees such a name escaped where a file or
# folder is named after the port; COM6 is never mapped (the cases' missing
# port), nor COM1 (the console's).
WINE_PORTS=(COM7 COM8 COM9 COM5)
WINE_COM=${WINE_PORTS[0]}

# How many drivers run the cases at once: CAMERA_WINE_DRIVERS, else two per
# core, at least 1 and at most one per port. A case mostly waits for the line
# and the camera: even on 2 cores four drivers end the cases in a third of
# the time one takes.
wine_drivers() {
  local n=${CAMERA_WINE_DRIVERS:-$(( 2 * $(nproc 2>/dev/null || echo 1) ))}
  ((n < 1)) && n=1
  ((n > ${#WINE_PORTS[@]})) && n=${#WINE_PORTS[@]}
  echo "$n"
}

# wine_ports N: the first N of WINE_PORTS.
wine_ports() { printf '%s\n' "${WINE_PORTS[@]:0:$1}"; }

# wine_port_link ROOT COM: the link COM is mapped to.
wine_port_link() { echo "$1/ports/${2,,}"; }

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

# wine_dll_path DIR...: the folders as a WINEPATH (Windows paths through Z:).
wine_dll_path() {
  local dir out=
  for dir in "$@"; do out+="${out:+;}Z:${dir//\//\\}"; done
  echo "$out"
}

# The folders of the compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1), which every cross-built program links.
wine_runtime_dirs() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)"
  done | sort -u
}

# wine_prefix ROOT [COM...]: a prefix in ROOT/prefix whose only COM or LPT
# ports are the COMs given (WINE_COM when none), each mapped to its link
# (wine_port_link); sets wine_env, wine_link (the first port's link) and
# wine_server_pid (the caller tears it down with wine_teardown).
wine_prefix() {
  local root=$1 prefix=$1/prefix com entry target
  shift
  local coms=("${@:-$WINE_COM}")
  wine_link=$(wine_port_link "$root" "${coms[0]}")
  mkdir -m 700 "$prefix" "$root/ports"
  # A home of its own: Wine links the user's Pictures, Documents and Desktop
  # folders to the home's, and writes menu entries there (winemenubuilder is
  # off all the same). No display (unless WINE_DISPLAY names one), no Mono or
  # Gecko set-up, a C locale whose file names are UTF-8 and whose ANSI code
  # page is not.
  mkdir -m 700 "$root/home"
  wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME ${WINE_DISPLAY:+DISPLAY=$WINE_DISPLAY}
            HOME="$root/home" WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8)
  wine_server_pid=
  wine_server_dirs=()

  # Wine's set-up talks a lot; its words are shown only when it fails.
  wine_start_server
  "${wine_env[@]}" wineboot -i >"$root/wineboot.log" 2>&1 || { cat "$root/wineboot.log"; return 1; }
  for com in "${coms[@]}"; do
    "${wine_env[@]}" wine reg add 'HKLM\Software\Wine\Ports' /v "$com" /t REG_SZ /d "$(wine_port_link "$root" "$com")" /f >/dev/null
  done
  # Wine's own dialogs draw with "MS Shell Dlg": a CJK font behind it, for
  # the Chinese texts of the installer and the file dialogs.
  "${wine_env[@]}" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v "MS Shell Dlg" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null
  # The mount manager maps the ports when the prefix's services start: restart
  # them so that it reads the mapping, then take away every other one.
  wine_stop_server
  wine_start_server
  "${wine_env[@]}" wine reg query 'HKLM\Software\Wine\Ports' >/dev/null
  for com in "${coms[@]}"; do
    for _ in $(seq 100); do
      [ -L "$prefix/dosdevices/${com,,}" ] && break
      sleep 0.1
    done
  done
  for entry in "$prefix"/dosdevices/*; do
    case " ${coms[*],,} " in
      *" ${entry##*/} "*) continue ;;
    esac
    case ${entry##*/} in
      com* | lpt*) echo "removing the prefix's mapping ${entry##*/} -> $(readlink "$entry")"; rm -f "$entry" ;;
    esac
  done
  for entry in "$prefix"/dosdevices/*; do
    target=$(readlink "$entry")
    case $target in
      /dev/*) echo "the prefix still maps ${entry##*/} to $target" >&2; return 1 ;;
    esac
  done
  for com in "${coms[@]}"; do
    target=$(wine_port_link "$root" "$com")
    [ "$(readlink "$prefix/dosdevices/${com,,}")" = "$target" ] || { echo "$com is not mapped to $target" >&2; return 1; }
  done
}

# The groups of cases that keep state in the prefix's user profile (the
# window cases' settings and session logs, in the registry and AppData) or in
# its device set (the listing case registers ports for a while), and so run
# one after another, by the first driver, on WINE_COM: the installer's case
# expects the port the window cases chose.
WINE_PROFILE_GROUPS="Listing Windows"
# The groups that take longest, started first so that the drivers end together.
WINE_LONG_GROUPS="Cli Pictures Uploads Serial"

# wine_case_units DRIVER: the driver's cases as filters, one a line: first
# the profile groups together, then every other group ("Serial/*"), the long
# ones first. Every group the driver lists is in one of them.
wine_case_units() {
  local groups group profile=""
  groups=" $("$1" --gtest_list_tests | sed -n 's|^\([A-Za-z0-9_]*\)/.*|\1|p' | uniq | tr '\n' ' ')"
  for group in $groups; do
    case " $WINE_PROFILE_GROUPS " in *" $group "*) profile+="${profile:+:}$group/*" ;; esac
  done
  [ -z "$profile" ] || echo "$profile"
  for group in $WINE_LONG_GROUPS; do
    case $groups in *" $group "*) echo "$group/*" ;; esac
  done
  for group in $groups; do
    case " $WINE_PROFILE_GROUPS $WINE_LONG_GROUPS " in *" $group "*) ;; *) echo "$group/*" ;; esac
  done
}

# wine_cases DRIVER WINBUILD QT [INSTALLER-COMMAND...]: runs the Wine cases
# from the Windows build WINBUILD (configured against Qt for Windows in QT):
# those of the camera layer, of the program camera-cli and of the windows, by
# wine_drivers drivers at once, each on its own port and taking the next
# group of cases when it is done with one. Given a command that makes the
# installer and prints its path last (`echo PATH` for one already made), it
# runs meanwhile, and the installer's case follows the others. Each group's
# output is shown whole, in order. Fails when one fails.
wine_cases() (
  set -euo pipefail
  local driver build qt installer package="" coms units n i k failed="" workers=()
  driver=$(realpath "$1")
  build=$(realpath "$2")
  qt=$(realpath "$3")
  root=$(mktemp -d /tmp/camera-wine.XXXXXX)
  chmod 700 "$root"
  trap 'wine_teardown "$root/prefix" "$root"' EXIT
  if (($# > 3)); then
    "${@:4}" >"$root/installer" 2>"$root/installer.log" &
    package=$!
  fi
  mapfile -t units < <(wine_case_units "$driver")
  ((${#units[@]} > 0)) || { echo "$driver lists no cases" >&2; return 1; }
  n=$(wine_drivers)
  ((n <= ${#units[@]})) || n=${#units[@]}
  mapfile -t coms < <(wine_ports "$n")
  wine_prefix "$root" "${coms[@]}"
  # Every case lists the mapped ports, as Windows lists plugged-in adapters.
  # shellcheck disable=SC2046
  "${wine_env[@]}" WINEPATH="$(wine_dll_path $(wine_runtime_dirs))" wine "$build/tests/wine/camera-wine-port.exe" "${coms[@]}"

  # The built programs find Qt's DLLs and the runtime through WINEPATH.
  # shellcheck disable=SC2046
  local env=("${wine_env[@]}" WINEPATH="$(wine_dll_path "$qt/bin" $(wine_runtime_dirs))"
             CAMERA_WINE_CASES="$build/tests/wine/camera-wine-cases.exe" CAMERA_WINE_CLI="$build/cli/camera-cli.exe"
             CAMERA_WINE_WINDOWS="$build/tests/wine/camera-wine-windows.exe")
  mkdir "$root/out" "$root/claims"
  # A group is taken by making its claim folder, which only one driver can.
  run_unit() {
    local i=$1 com=$2 start=$SECONDS
    mkdir "$root/claims/$i" 2>/dev/null || return 0
    { "${env[@]}" CAMERA_WINE_PORT_LINK="$(wine_port_link "$root" "$com")" CAMERA_WINE_COM="$com" \
        "$driver" --gtest_filter="${units[i]}" || touch "$root/out/$i.failed"; } >"$root/out/$i.log" 2>&1
    echo "-- $com: ${units[i]} ($((SECONDS - start)) s)" >"$root/out/$i.head"
  }
  for ((k = 0; k < n; ++k)); do
    (
      # The first driver starts with the first group: the profile groups.
      for ((i = 0; i < ${#units[@]}; ++i)); do
        if ((k == 0 || i > 0)); then run_unit "$i" "${coms[k]}"; fi
      done
    ) &
    workers+=($!)
  done
  # The drivers and the installer's making only: the prefix's server runs on.
  wait "${workers[@]}"
  for ((i = 0; i < ${#units[@]}; ++i)); do
    cat "$root/out/$i.head" "$root/out/$i.log"
    [ ! -e "$root/out/$i.failed" ] || failed+=" ${units[i]}"
  done
  if [ -n "$package" ]; then
    wait "$package" || failed+=" (the installer was not made)"
    cat "$root/installer.log"
  fi
  [ -z "$failed" ] || { echo "Wine cases failed:$failed" >&2; return 1; }

  if [ -n "$package" ]; then
    installer=$(realpath "$(tail -n 1 "$root/installer")")
    wine_installer_case "$root/prefix" "$installer"
  fi
)

# wine_installer_case PREFIX INSTALLER: a silent install under Program Files;
# the installed program, on its own DLLs alone, starts and lists the mapped
# port (its session log says which port it chose first); the silent
# uninstall removes what was installed.
wine_installer_case() {
  local prefix=$1 installer=$2 dir menu pictures log tool line f
  dir="$prefix/drive_c/Program Files/Vontrel camera-tool"
  menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/摄像头测试工具"
  echo "-- installer: silent install"
  "${wine_env[@]}" wine "$installer" /S
  for f in camera-tool.exe camera-cli.exe Qt6Core.dll libstdc++-6.dll platforms/qwindows.dll \
           imageformats/qjpeg.dll translations/qtbase_zh_CN.qm translations/camera-tool_en.qm Uninstall.exe; do
    [ -f "$dir/$f" ] || { echo "the installer did not install $f" >&2; return 1; }
  done
  [ -f "$menu/摄像头测试工具.lnk" ] || { echo "no Start-menu entry 摄像头测试工具 in $menu" >&2; ls -R "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu" >&2; return 1; }
  pictures=
  for f in "$prefix"/drive_c/users/*/Pictures/camera-tool; do
    [ -d "$f" ] && pictures=$f
  done
  [ -n "$pictures" ] || { echo "the installer made no Pictures\\camera-tool folder" >&2; return 1; }

  echo "-- installer: the installed program starts and lists $WINE_COM"
  # On its own platform plugin; without a display Wine's windows are never
  # drawn, and the tool runs all the same.
  # Only this run's session log: the window cases left theirs in the same folder.
  touch "$prefix/installer-started"
  "${wine_env[@]}" sh -c 'cd "$1" && exec wine "$2"' sh "$pictures" "$dir/camera-tool.exe" >/dev/null 2>&1 &
  tool=$!
  line=
  for _ in $(seq 300); do
    log=$(find "$prefix/drive_c/users" -path '*/AppData/Local/Vontrel/camera-tool/*.log' \
           -newer "$prefix/installer-started" 2>/dev/null | head -n 1)
    [ -n "$log" ] && line=$(grep -m1 'init port:' "$log" || true)
    [ -n "$line" ] && break
    kill -0 "$tool" 2>/dev/null || break
    sleep 0.1
  done
  kill "$tool" 2>/dev/null || true
  wait "$tool" 2>/dev/null || true
  if [[ $line != *"init port: $WINE_COM"* ]]; then
    echo "the installed program did not list $WINE_COM: '${line}' (${log:-no session log})" >&2
    [ -z "$log" ] || tail -n 20 "$log" >&2
    return 1
  fi

  echo "-- installer: silent uninstall"
  "${wine_env[@]}" wine "$dir/Uninstall.exe" /S
  # The uninstaller runs on from a copy of itself: wait until it is done.
  for _ in $(seq 300); do
    [ ! -e "$dir/camera-tool.exe" ] && [ ! -e "$menu" ] && break
    sleep 0.1
  done
  if [ -e "$dir/camera-tool.exe" ] || [ -e "$menu" ]; then
    echo "the uninstaller left $(find "$dir" "$menu" 2>/dev/null | head -n 5)" >&2
    return 1
  fi
  echo "   installed, started, listed $WINE_COM, uninstalled"
}
