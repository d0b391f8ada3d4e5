#!/usr/bin/env bash
# screenshots.sh BUILD DIR [zh|en]: on the X display of $DISPLAY, starts the tool,
# writes pictures of the protocol window (it opens by itself) and of the main
# window into DIR, and stops the tool; then a picture of the main window
# after a heartbeat, while a picture comes in with its status text and
# progress (tests/tools/picturescene.cc), and one of the traffic monitor
# during a 2 MB firmware upload (tests/tools/uploadscene.cc); each scene drives
# a main window of its own against a paced simulated camera. The interface
# speaks the language given (Chinese unless told); the English pictures'
# names end in "-en" (main-window-en.png). Fails when a window does not come
# up or a program ends early.
set -euo pipefail
build=$1
shots=$2
lang=${3:-zh}
# The main window's title carries the version the build wrote into its header.
version_header=$build/generated/app/appversion.h
version=$(sed -n 's/^constexpr char APP_VERSION\[\] = "\(.*\)";$/\1/p' "$version_header" 2>/dev/null || true)
[ -n "$version" ] || { echo "no version in $version_header" >&2; exit 1; }

# The windows' titles, as window-shot finds them, and the pictures' names.
if [ "$lang" = en ]; then
  protocol_title="Camera settings" main_title="Camera test - Vontrel v($version)" monitor_title="Traffic monitor"
  suffix=-en
else
  protocol_title="摄像头设置" main_title="摄像头测试-Vontrel v($version)" monitor_title="通信监视"
  suffix=
fi

# stop PID: ends a program this script started and waits for it.
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

"$build/app/camera-tool" --lang "$lang" &
tool_pid=$!
trap 'stop "$tool_pid"' EXIT

"$build/tests/window-shot" "$protocol_title" "$shots/protocol-window$suffix.png"
"$build/tests/window-shot" "$main_title" "$shots/main-window$suffix.png"
kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended early" >&2; exit 1; }
stop "$tool_pid"

scene=$(mktemp -d)
# The scene is a test driver: its settings and session log stay in its folder.
XDG_CONFIG_HOME=$scene XDG_DATA_HOME=$scene "$build/tests/picture-scene" --lang "$lang" >"$scene/picture.out" &
scene_pid=$!
trap 'stop "$scene_pid"; rm -rf "$scene"' EXIT
for _ in $(seq 300); do
  grep -q "picture-scene: fetching" "$scene/picture.out" && break
  kill -0 "$scene_pid" 2>/dev/null || { echo "picture-scene ended early" >&2; exit 1; }
  sleep 0.1
done
grep -q "picture-scene: fetching" "$scene/picture.out" || { echo "picture-scene never showed the transfer" >&2; exit 1; }
"$build/tests/window-shot" "$main_title" "$shots/main-window-picture-run$suffix.png"
stop "$scene_pid"

head -c 2000000 /dev/urandom >"$scene/firmware.bin"
# The scene is a test driver: its settings and session log stay in its folder.
XDG_CONFIG_HOME=$scene XDG_DATA_HOME=$scene "$build/tests/upload-scene" "$scene/firmware.bin" --lang "$lang" &
scene_pid=$!
trap 'stop "$scene_pid"; rm -rf "$scene"' EXIT
"$build/tests/window-shot" "$monitor_title" "$shots/traffic-monitor$suffix.png"
kill -0 "$scene_pid" 2>/dev/null || { echo "upload-scene ended early" >&2; exit 1; }
