# The Debian package: built by scripts/package, built and checked by scripts/test.

PACKAGE_DIR=build/package

# package_build BUILD_DIR: CPack's DEB generator on a configured and built
# folder; prints the package's path.
package_build() {
  local build=$1 out=$PWD/$PACKAGE_DIR
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
  ls "$PACKAGE_DIR"/*.deb
}

# package_check DEB: the programs, the desktop entry, the icon, camera-cli's
# manual page and bash completion are in it, and it depends on the Qt
# libraries the programs link and the CJK font.
package_check() {
  local deb=$1 contents depends entry path pkg line
  contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  for path in ./usr/bin/camera-tool ./usr/bin/camera-cli ./usr/bin/camera-sim \
              ./usr/share/applications/camera-tool.desktop \
              ./usr/share/icons/hicolor/scalable/apps/camera-tool.svg \
              ./usr/share/man/man1/camera-cli.1.gz ./usr/share/bash-completion/completions/camera-cli \
              ./usr/share/camera-tool/translations/camera-tool_en.qm; do
    grep -qxF "$path" <<<"$contents" || { echo "$deb lacks $path" >&2; return 1; }
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for pkg in libqt6widgets6 libqt6network6 libqt6gui6 libqt6core6 libsqlite3-0 libpq5 fonts-wqy-microhei; do
    grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || { echo "$deb does not depend on $pkg: $depends" >&2; return 1; }
  done
  entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/camera-tool.desktop)
  for line in Exec=camera-tool Icon=camera-tool 'Categories=Development;Electronics;'; do
    grep -qxF "$line" <<<"$entry" || { echo "the desktop entry lacks $line" >&2; return 1; }
  done
  grep -q '^Name\[zh_CN\]=' <<<"$entry" || { echo "the desktop entry has no Chinese name" >&2; return 1; }
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/camera-cli.1.gz | gzip -dc | grep -q '^\.SH 退出码' ||
    { echo "camera-cli's manual page has no exit codes" >&2; return 1; }
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/bash-completion/completions/camera-cli | bash -n ||
    { echo "camera-cli's bash completion is not a valid script" >&2; return 1; }
}
