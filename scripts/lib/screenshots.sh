#!/usr/bin/env bash
# screenshots.sh BUILD DIR: on the X display of $DISPLAY, starts the tool,
# writes pictures of the protocol window (it opens by itself) and of the main
# window into DIR, and stops the tool. Fails when the tool does not come up
# or ends early.
set -euo pipefail
build=$1
shots=$2
# The main window's title carries the version the build wrote into its header.
version_header=$build/generated/app/appversion.h
version=$(sed -n 's/^constexpr char APP_VERSION\[\] = "\(.*\)";$/\1/p' "$version_header" 2>/dev/null || true)
[ -n "$version" ] || { echo "no version in $version_header" >&2; exit 1; }

"$build/app/camera-tool" &
tool_pid=$!
trap 'kill "$tool_pid" 2>/dev/null || true; wait "$tool_pid" 2>/dev/null || true' EXIT

"$build/tests/window-shot" "摄像头设置" "$shots/protocol-window.png"
"$build/tests/window-shot" "摄像头测试-Vontrel v($version)" "$shots/main-window.png"
kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended early" >&2; exit 1; }
