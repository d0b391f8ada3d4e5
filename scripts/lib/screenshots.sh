#!/usr/bin/env bash
# screenshots.sh BUILD DIR: on the X display of $DISPLAY, starts the tool,
# writes pictures of the protocol window (it opens by itself) and of the main
# window into DIR, and stops the tool; then a picture of the main window
# after a heartbeat, while a picture comes in with its status text and
# progress (tests/tools/picturescene.cc), and one of the traffic monitor
# during a 2 MB firmware upload (tests/tools/uploadscene.cc); each scene drives
# a main window of its own against a paced simulated camera. Fails when a
# window does not come up or a program ends early.
set -euo pipefail
build=$1
shots=$2
# The main window's title carries the version the build wrote into its header.
version_header=$build/generated/app/appversion.h
version=$(sed -n 's/^constexpr char APP_VERSION\[\] = "\(.*\)";$/\1/p' "$version_header" 2>/dev/null || true)
[ -n "$version" ] || { echo "no version in $version_header" >&2; exit 1; }

# stop PID: ends a program this script started and waits for it.
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

"$build/app/camera-tool" &
tool_pid=$!
trap 'stop "$tool_pid"' EXIT

"$build/tests/window-shot" "摄像头设置" "$shots/protocol-window.png"
"$build/tests/window-shot" "摄像头测试-Vontrel v($version)" "$shots/main-window.png"
kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended early" >&2; exit 1; }
stop "$tool_pid"

scene=$(mktemp -d)
# The scene is a test driver: its settings and session log stay in its folder.
XDG_CONFIG_HOME=$scene XDG_DATA_HOME=$scene "$build/tests/picture-scene" >"$scene/picture.out" &
scene_pid=$!
trap 'stop "$scene_pid"; rm -rf "$scene"' EXIT
for _ in $(seq 300); do
  grep -q "picture-scene: fetching" "$scene/picture.out" && break
  kill -0 "$scene_pid" 2>/dev/null || { echo "picture-scene ended early" >&2; exit 1; }
  sleep 0.1
done
grep -q "picture-scene: fetching" "$scene/picture.out" || { echo "picture-scene never showed the transfer" >&2; exit 1; }
"$build/tests/window-shot" "摄像头测试-Vontrel v($version)" "$shots/main-window-picture-run.png"
stop "$scene_pid"

head -c 2000000 /dev/urandom >"$scene/firmware.bin"
# The scene is a test driver: its settings and session log stay in its folder.
XDG_CONFIG_HOME=$scene XDG_DATA_HOME=$scene "$build/tests/upload-scene" "$scene/firmware.bin" &
scene_pid=$!
trap 'stop "$scene_pid"; rm -rf "$scene"' EXIT
"$build/tests/window-shot" "通信监视" "$shots/traffic-monitor.png"
kill -0 "$scene_pid" 2>/dev/null || { echo "upload-scene ended early" >&2; exit 1; }
