# Qt for Windows, built here from Debian's own qt6-base source (the version of
# the installed qt6-base-dev, Debian's patches applied) with Debian's mingw-w64
# and Debian's host Qt tools. Debian ships no Qt for mingw.
#
# The prefix is built once per machine into a cache outside the build tree,
# ${XDG_CACHE_HOME:-$HOME/.cache}/camera-tool/qt-windows/<version>-<key>/,
# keyed by the source version, the configure flags, the compiler and the
# toolchain file; a lock keeps two runs from building it at once.
# CAMERA_WINDOWS_QT, when set, names a Qt for Windows prefix already built and
# is used as it is.

WINDOWS_QT_PACKAGES=(dpkg-dev)  # dpkg-source

# Only what the tool needs. Debian's tarball drops wintab, and mingw has no
# wintab.h: no tablet events. Qt 6.4 compiles its DirectWrite font database
# only with direct2d and both directwrite features on, yet links qwindows.dll
# against it when directwrite3 alone is on: both off.
WINDOWS_QT_FLAGS=(-xplatform win32-g++ -release -shared -nomake tests -nomake examples -qt-host-path /usr
                  -no-opengl -no-dbus -no-icu -no-openssl -no-zstd -no-freetype
                  -no-feature-vulkan -no-feature-sql -no-feature-concurrent -no-feature-printsupport
                  -no-feature-xml -no-feature-ssl -no-feature-tabletevent
                  -no-feature-direct2d -no-feature-directwrite3
                  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-doubleconversion)
WINDOWS_QT_CMAKE_FLAGS=(-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# The version of Debian's Qt source: that of the installed qt6-base-dev.
windows_qt_version() { dpkg-query -W -f='${source:Version}' qt6-base-dev; }

# windows_cache_dir NAME VERSION COMPILER FLAGS...: the cache folder of NAME
# at this source version, these flags, this compiler and this toolchain (its
# comments aside).
windows_cache_dir() {
  local name=$1 version=$2 compiler=$3 key
  shift 3
  key=$({ printf '%s\n' "$@"
          "$compiler" -dumpfullversion
          grep -v '^ *#' cmake/mingw-w64-x86_64.cmake; } | sha256sum | cut -c1-12)
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/camera-tool/$name/$version-$key"
}

# windows_cached DIR WHAT COMMAND...: makes DIR's contents with COMMAND once
# per machine: under DIR's lock, unless DIR is marked done. COMMAND's words
# go to standard error.
windows_cached() {
  local dir=$1 what=$2 start=$SECONDS
  shift 2
  mkdir -p "$dir"
  (
    flock 9
    if [ ! -e "$dir/done" ]; then
      echo "building $what for Windows into $dir (once per machine)" >&2
      "$@" >&2 || exit 1
      touch "$dir/done"
      echo "$what for Windows took $((SECONDS - start)) s" >&2
    fi
  ) 9>"$dir.lock"
}

windows_qt_dir() {
  windows_cache_dir qt-windows "$(windows_qt_version)" x86_64-w64-mingw32-g++-posix \
    "${WINDOWS_QT_FLAGS[@]}" "${WINDOWS_QT_CMAKE_FLAGS[@]}"
}

# The machine's own Debian entries as source entries, for its release only,
# in a private apt configuration under DIR: the machine's apt set-up is left
# as it is, and no package host is named here.
windows_qt_apt_sources() {
  local dir=$1 codename file
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/sources.list.d"
  : >"$dir/sources.list"
  # One-line entries: "deb [options] URI SUITE COMPONENT..."
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v s="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i == s) { $1 = "deb-src"; print; next } }' \
      "$file" >>"$dir/sources.list"
  done
  # deb822 stanzas: Types, URIs, Suites, Components, Signed-By.
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v s="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " s " ") && uris != "") {
          printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, s, comps
          if (signed != "") printf "Signed-By: %s\n", signed
          print ""
        }
        types = uris = suites = comps = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      { key = $1; sub(/^[^:]*:[ \t]*/, ""); }
      key == "Types:" { types = $0 } key == "URIs:" { uris = $0 } key == "Suites:" { suites = $0 }
      key == "Components:" { comps = $0 } key == "Signed-By:" { signed = $0 }
      END { flush() }' "$file" >"$dir/sources.list.d/${file##*/}"
  done
  if ! grep -q . "$dir/sources.list" "$dir"/sources.list.d/* 2>/dev/null; then
    echo "no Debian $codename entry in the machine's apt sources to take a source package from" >&2
    return 1
  fi
}

# windows_debian_source DIR PACKAGE VERSION: Debian's source package of that
# version, unpacked with its patches into DIR/src (downloads in DIR). Also
# used for the other libraries built for Windows (scripts/lib/windowsjpeg.sh,
# scripts/lib/windowssqlite.sh).
windows_debian_source() {
  local dir=$1 package=$2 version=$3 apt
  windows_qt_apt_sources "$dir/apt"
  apt=(-o Dir::Etc::SourceList="$dir/apt/sources.list" -o Dir::Etc::SourceParts="$dir/apt/sources.list.d"
       -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache::Archives="$dir/apt/archives"
       -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User="$(id -un)")
  apt-get "${apt[@]}" update -qq
  (cd "$dir" && apt-get "${apt[@]}" source -qq --download-only "$package=$version")
  rm -rf "$dir/src"
  # apt checked the files against the release's signed index; the uploader's
  # own signature of the .dsc needs Debian's keyring, which is not required.
  dpkg-source -x "$dir/${package}_${version#*:}.dsc" "$dir/src" >"$dir/unpack.log" 2>&1 || { cat "$dir/unpack.log"; return 1; }
}

# windows_qt_make DIR: Debian's qt6-base source of the installed version,
# built into DIR/prefix.
windows_qt_make() {
  windows_debian_source "$1" qt6-base "$(windows_qt_version)" && windows_qt_build "$1" "$PWD/cmake/mingw-w64-x86_64.cmake"
}

# windows_qt_build DIR TOOLCHAIN: configures, builds and installs DIR/prefix.
windows_qt_build() {
  local dir=$1 toolchain=$2 build=$1/build
  rm -rf "$build" "$dir/prefix"
  mkdir -p "$build"
  (cd "$build" &&
   "$dir/src/configure" -prefix "$dir/prefix" "${WINDOWS_QT_FLAGS[@]}" -- \
     -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${WINDOWS_QT_CMAKE_FLAGS[@]}" \
     >"$dir/configure.log" 2>&1 || { tail -n 40 "$dir/configure.log"; return 1; }
   cmake --build . --parallel "$(parallel_jobs)" >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log"; return 1; }
   cmake --install . >"$dir/install.log" 2>&1 || { tail -n 20 "$dir/install.log"; return 1; })
  # What ships from here is stripped once, here.
  find "$dir/prefix/bin" "$dir/prefix/plugins" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
  # The prefix and the logs stay; the sources, the build and the downloads go.
  rm -rf "$build" "$dir/src" "$dir/apt" "$dir"/qt6-base_*
}

# windows_qt: prints the prefix of Qt for Windows, building it first when the
# cache has none.
windows_qt() {
  if [ -n "${CAMERA_WINDOWS_QT:-}" ]; then
    [ -x "$CAMERA_WINDOWS_QT/bin/qt-cmake" ] || { echo "CAMERA_WINDOWS_QT=$CAMERA_WINDOWS_QT holds no Qt" >&2; return 1; }
    echo "$CAMERA_WINDOWS_QT"
    return 0
  fi
  install_packages "${WINDOWS_QT_PACKAGES[@]}" >&2
  local dir
  dir=$(windows_qt_dir)
  windows_cached "$dir" "Qt $(windows_qt_version)" windows_qt_make "$dir" || return 1
  echo "$dir/prefix"
}
