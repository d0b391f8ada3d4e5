# Shared by scripts/test and scripts/fuzz: builds the libFuzzer targets and
# runs one of them on a corpus. Crash files go under build/, never into the
# working tree.

FUZZ_BUILD=build/fuzz

fuzz_build() {
  install_packages clang libclang-rt-14-dev
  CC=clang CXX=clang++ configure_and_build "$FUZZ_BUILD" -DCAMERA_FUZZ=ON
}

# The names of the targets built (framecollect for framecollect_fuzz, ...).
fuzz_targets() {
  local target
  for target in "$FUZZ_BUILD"/fuzz/*_fuzz; do
    [ -x "$target" ] && basename "$target" _fuzz
  done
  return 0
}

# fuzz_run NAME SECONDS CORPUS ARTIFACTS LOG: runs NAME's target for SECONDS
# on CORPUS (new inputs are added there), crash files into the folder
# ARTIFACTS, its output into LOG. Fails when the target finds a fault.
fuzz_run() {
  local name=$1 seconds=$2 corpus=$3 artifacts=$4 log=$5
  mkdir -p "$artifacts"
  # The Qt targets run offscreen; Qt's own caches are not leaks of ours; any
  # sanitizer report ends the run as a finding.
  QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    "$FUZZ_BUILD/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
}

# fuzz_summary LOG: executions, coverage and features from a run's output.
fuzz_summary() {
  local log=$1 runs status
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  status=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)
  echo "${runs:-?} executions, ${status:-no status line}"
}
