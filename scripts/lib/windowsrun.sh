#!/usr/bin/env bash
# windowsrun.sh PLAIN WINDOWS QT SHOTS [camera-sim options...]: the Windows
# build of the tool (WINDOWS, against Qt for Windows in QT) under Wine on the
# display of $DISPLAY, against a simulated camera (from the Linux build PLAIN)
# on COM7 of a Wine prefix made for the run and removed afterwards. With SHOTS
# empty the tool runs until it is closed; else the script writes a picture of
# the main window into SHOTS/main-window.png and stops the tool.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/setup.sh
. scripts/lib/wine.sh
plain=$(realpath "$1") build=$(realpath "$2") qt=$(realpath "$3") shots=$4
shift 4

root=$(mktemp -d /tmp/camera-wine-run.XXXXXX)
chmod 700 "$root"
sim_pid=
tool_pid=
stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
trap 'stop "$tool_pid"; stop "$sim_pid"; wine_teardown "$root/prefix" "$root"' EXIT

WINE_DISPLAY=$DISPLAY wine_prefix "$root"
# shellcheck disable=SC2046
runtime=$(wine_dll_path "$qt/bin" $(wine_runtime_dirs))
"${wine_env[@]}" WINEPATH="$runtime" wine "$build/tests/wine/camera-wine-port.exe" "$WINE_COM"

# The simulator publishes its pty as a link in a folder of the run; the
# prefix's COM port leads there.
mkdir -m 700 "$root/run"
XDG_RUNTIME_DIR=$root/run "$plain/sim/camera-sim" --name "${WINE_COM,,}" "$@" &
sim_pid=$!
ln -s "$root/run/camera-ports/${WINE_COM,,}" "$wine_link"
for _ in $(seq 200); do
  [ -c "$(readlink -f "$wine_link")" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "camera-sim ended early" >&2; exit 1; }
  sleep 0.05
done

mkdir -p "$root/work"
if [ -z "$shots" ]; then
  (cd "$root/work" && "${wine_env[@]}" WINEPATH="$runtime" wine "$build/app/camera-tool.exe")
  exit 0
fi

version=$(sed -n 's/^constexpr char APP_VERSION\[\] = "\(.*\)";$/\1/p' "$build/generated/app/appversion.h")
(cd "$root/work" && exec "${wine_env[@]}" WINEPATH="$runtime" wine "$build/app/camera-tool.exe") >"$root/tool.log" 2>&1 &
tool_pid=$!
mkdir -p "$shots"
"$plain/tests/window-shot" "摄像头测试-Vontrel v($version)" "$shots/main-window.png" ||
  { tail -n 20 "$root/tool.log" >&2; exit 1; }
kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended early" >&2; tail -n 20 "$root/tool.log" >&2; exit 1; }
echo "wrote $shots/main-window.png"
