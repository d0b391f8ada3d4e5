# Shared set-up of scripts/test and scripts/run: installs the Debian packages
# the build needs when they are missing (non-interactive; sudo when not root).

install_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq || true
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev nlohmann-json3-dev
                libcli11-dev libturbojpeg0-dev libtomlplusplus-dev dpkg-dev  # dpkg-dev: dpkg-shlibdeps, for the Debian package
                libsqlite3-dev libpq-dev postgresql)  # the results stores; postgresql: their test server

# How many builds to run at once: CAMERA_JOBS, else one per core.
parallel_jobs() { echo "${CAMERA_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# How many tests ctest runs at once: CAMERA_TEST_JOBS, else four per build
# job, at most 24. The tests mostly wait for the line and the clock, not the
# CPU (a whole plain or ASan ctest takes about a minute of CPU in 600 s of
# test time); the cap keeps the timing-sensitive ones clear of each other on
# a machine that is busy with other work too.
test_jobs() {
  local jobs=$((4 * $(parallel_jobs)))
  echo "${CAMERA_TEST_JOBS:-$((jobs < 24 ? jobs : 24))}"
}

# configure_and_build DIR [cmake options...]: configures DIR (Ninja,
# RelWithDebInfo) and builds everything, or only the targets BUILD_TARGETS
# names.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  # shellcheck disable=SC2086 # BUILD_TARGETS is a list of names
  cmake --build "$dir" -j "$(parallel_jobs)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}
