# SQLite for the Windows build: the amalgamation (sqlite3.c, sqlite3.h) made
# from Debian's own sqlite3 source, the version of the installed
# libsqlite3-dev with Debian's patches, and compiled into the cross-build by
# station/CMakeLists.txt. (Debian's qt6-base source drops Qt's bundled copy.)
# Made once per machine into ${XDG_CACHE_HOME:-$HOME/.cache}/camera-tool/
# sqlite-windows/<version>/, under a lock. Needs windowsqt.sh (its source
# fetch and its cache).

WINDOWS_SQLITE_PACKAGES=(dpkg-dev tcl)  # dpkg-source; tclsh makes the amalgamation

windows_sqlite_version() { dpkg-query -W -f='${source:Version}' libsqlite3-dev; }

# windows_sqlite_make DIR: the amalgamation of the source into DIR.
windows_sqlite_make() {
  local dir=$1
  windows_debian_source "$dir" sqlite3 "$(windows_sqlite_version)" || return 1
  rm -rf "$dir/build"
  mkdir -p "$dir/build"
  (cd "$dir/build" &&
   ../src/configure --disable-tcl >"$dir/configure.log" 2>&1 || { tail -n 20 "$dir/configure.log"; return 1; }
   make -j "$(parallel_jobs)" sqlite3.c >"$dir/make.log" 2>&1 || { tail -n 20 "$dir/make.log"; return 1; })
  cp "$dir/build/sqlite3.c" "$dir/build/sqlite3.h" "$dir/"
  rm -rf "$dir/src" "$dir/build" "$dir/apt" "$dir"/sqlite3_*
}

# windows_sqlite: prints the folder of the amalgamation, making it first when
# the cache has none.
windows_sqlite() {
  install_packages "${WINDOWS_SQLITE_PACKAGES[@]}" >&2
  local dir
  dir=${XDG_CACHE_HOME:-$HOME/.cache}/camera-tool/sqlite-windows/$(windows_sqlite_version)
  windows_cached "$dir" "SQLite $(windows_sqlite_version)" windows_sqlite_make "$dir" || return 1
  echo "$dir"
}
