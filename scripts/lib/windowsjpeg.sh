# TurboJPEG for Windows, built here from Debian's own libjpeg-turbo source (the
# version of the installed libturbojpeg0-dev, Debian's patches applied) with
# Debian's mingw-w64, by the method of scripts/lib/windowsqt.sh (whose
# windows_debian_source it uses). Debian ships no libjpeg-turbo for mingw.
#
# A static library: it links into the programs, so the Windows folder gains
# no DLL. Without SIMD: its assembly needs nasm, and the pictures measured
# are small enough for the C decoder.
#
# The prefix is built once per machine into a cache outside the build tree,
# ${XDG_CACHE_HOME:-$HOME/.cache}/camera-tool/jpeg-windows/<version>-<key>/,
# keyed by the source version, the flags, the compiler and the toolchain
# file; a lock keeps two runs from building it at once.
# CAMERA_WINDOWS_TURBOJPEG, when set, names a prefix already built and is
# used as it is.

WINDOWS_JPEG_FLAGS=(-DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON
                    -DWITH_SIMD=OFF -DWITH_JAVA=OFF -DREQUIRE_SIMD=OFF)

# The version of Debian's libjpeg-turbo source: that of the installed
# libturbojpeg0-dev.
windows_jpeg_version() { dpkg-query -W -f='${source:Version}' libturbojpeg0-dev; }

windows_jpeg_dir() {
  windows_cache_dir jpeg-windows "$(windows_jpeg_version)" x86_64-w64-mingw32-gcc-posix "${WINDOWS_JPEG_FLAGS[@]}"
}

# windows_jpeg_make DIR: Debian's libjpeg-turbo source of the installed
# version, built into DIR/prefix.
windows_jpeg_make() {
  windows_debian_source "$1" libjpeg-turbo "$(windows_jpeg_version)" && windows_jpeg_build "$1" "$PWD/cmake/mingw-w64-x86_64.cmake"
}

# windows_jpeg_build DIR TOOLCHAIN: configures, builds and installs DIR/prefix.
windows_jpeg_build() {
  local dir=$1 toolchain=$2 build=$1/build
  rm -rf "$build" "$dir/prefix"
  cmake -S "$dir/src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$dir/prefix" "${WINDOWS_JPEG_FLAGS[@]}" \
    >"$dir/configure.log" 2>&1 || { tail -n 40 "$dir/configure.log"; return 1; }
  cmake --build "$build" --parallel "$(parallel_jobs)" --target turbojpeg-static \
    >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log"; return 1; }
  # Only the library and its header: the tools and the other libraries are
  # not needed.
  mkdir -p "$dir/prefix/include" "$dir/prefix/lib"
  cp "$dir/src/turbojpeg.h" "$dir/prefix/include/"
  cp "$build/libturbojpeg.a" "$dir/prefix/lib/"
  cp "$dir/src/LICENSE.md" "$dir/prefix/"
  # The prefix and the logs stay; the sources, the build and the downloads go.
  rm -rf "$build" "$dir/src" "$dir/apt" "$dir"/libjpeg-turbo_*
}

# windows_jpeg: prints the prefix of TurboJPEG for Windows, building it first
# when the cache has none.
windows_jpeg() {
  if [ -n "${CAMERA_WINDOWS_TURBOJPEG:-}" ]; then
    [ -f "$CAMERA_WINDOWS_TURBOJPEG/lib/libturbojpeg.a" ] ||
      { echo "CAMERA_WINDOWS_TURBOJPEG=$CAMERA_WINDOWS_TURBOJPEG holds no TurboJPEG" >&2; return 1; }
    echo "$CAMERA_WINDOWS_TURBOJPEG"
    return 0
  fi
  install_packages "${WINDOWS_QT_PACKAGES[@]}" >&2
  local dir
  dir=$(windows_jpeg_dir)
  windows_cached "$dir" "TurboJPEG $(windows_jpeg_version)" windows_jpeg_make "$dir" || return 1
  echo "$dir/prefix"
}
