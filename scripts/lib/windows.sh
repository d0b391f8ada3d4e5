# The Windows build of the tool and its packages: the window tool, camera-cli
# and the Windows test cases cross-built with mingw-w64 against Qt for Windows
# (scripts/lib/windowsqt.sh), and the portable zip and the NSIS installer
# CPack makes from the install rules (cmake/windowspackaging.cmake).

WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 wine64 wine nsis unzip librsvg2-bin icoutils fonts-wqy-microhei)

# The files a Windows user's folder must hold (beside the programs' own).
WINDOWS_FILES=(camera-tool.exe camera-cli.exe qt.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll
               libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll
               styles/qwindowsvistastyle.dll imageformats/qjpeg.dll translations/qtbase_zh_CN.qm
               translations/camera-tool_en.qm)

. scripts/lib/windowssqlite.sh

# windows_build DIR QT [cmake options...]: configures DIR through Qt's
# qt-cmake, which chain-loads the project's toolchain file, and builds it,
# with TurboJPEG for Windows (scripts/lib/windowsjpeg.sh, built first when
# the cache has none).
windows_build() {
  local dir=$1 qt=$2 jpeg sqlite
  shift 2
  jpeg=$(windows_jpeg) || return 1
  sqlite=$(windows_sqlite)
  "$qt/bin/qt-cmake" -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCAMERA_WINDOWS_TURBOJPEG="$jpeg" \
    -DCAMERA_WINDOWS_SQLITE="$sqlite" "$@" >/dev/null
  cmake --build "$dir" -j "$(parallel_jobs)"
}

# windows_package DIR: the zip and the installer of a built Windows folder in
# build/package/; prints the installer's path.
windows_package() {
  local build=$1 out=$PWD/build/package
  mkdir -p "$out"
  rm -f "$out"/camera-tool-*-win64.*
  (cd "$build" && cpack -G "ZIP;NSIS" -B "$out" >"$out/cpack-windows.log" 2>&1) ||
    { tail -n 30 "$out/cpack-windows.log" >&2; return 1; }
  ls "$out"/camera-tool-*-win64.exe
}

# windows_package_check INSTALLER: its zip beside it holds the folder, every
# file in it, the programs stripped.
windows_package_check() {
  local installer=$1 zip listing file top tmp
  zip=${installer%.exe}.zip
  [ -f "$zip" ] || { echo "no zip beside $installer" >&2; return 1; }
  listing=$(unzip -Z1 "$zip")
  top=$(basename "$zip" .zip)
  for file in "${WINDOWS_FILES[@]}"; do
    grep -qxF "$top/$file" <<<"$listing" || { echo "$zip lacks $file" >&2; return 1; }
  done
  tmp=$(mktemp -d)
  unzip -q "$zip" "$top/camera-tool.exe" "$top/Qt6Core.dll" "$top/libstdc++-6.dll" -d "$tmp"
  for file in "$tmp/$top"/*; do
    if x86_64-w64-mingw32-objdump -h "$file" | grep -q '\.debug_'; then
      echo "$(basename "$file") in $zip is not stripped" >&2
      rm -rf "$tmp"
      return 1
    fi
  done
  rm -rf "$tmp"
}
