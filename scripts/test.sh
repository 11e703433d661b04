#!/usr/bin/env bash
# Installs the dependencies, builds, runs the unit tests and then each fuzz target
# briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints how long each stage took, for the time budget in docs/ARCHITECTURE.md.
stage_start=$SECONDS
stage() {
  echo "== stage $1: $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

bash scripts/install-deps.sh
bash scripts/check-format.sh

JOBS=${JOBS:-$(nproc)}
export VN_TEST_STRICT=1
FUZZ_SECONDS=${FUZZ_SECONDS:-5}

stage "install and format check"

# VN_CI_SMALL_DISK (set by .ci/run): the default build carries line tables only, not the
# full debug information, and each build tree is removed once its stage has passed.
default_args=()
if [ -n "${VN_CI_SMALL_DISK:-}" ]; then
  default_args=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
prune() {
  if [ -n "${VN_CI_SMALL_DISK:-}" ]; then
    echo "== removing $1 ($(du -sh "$1" | cut -f1))"
    rm -rf "$1"
  fi
}

cmake --preset default "${default_args[@]}"
cmake --build --preset default -j "$JOBS"
stage build
# A stage that fails ends with the failing tests' own reasons (scripts/ctest-failures.sh).
# Each test gets one try in both stages. The only tests to keep a second try are listed
# here, one "ctest name: reason" a line, and the reason must lie outside our code (for
# instance a race inside a library we cannot build with the sanitizer, with its
# suppression named).
second_try=(
)
second_try_names=$(printf '%s\n' "${second_try[@]}" | sed -n 's/^\([^:]*\):.*/\1/p' | sed 's/[].[^$*+?(){}|\\]/\\&/g' | paste -sd'|')
# ctest over preset $1 (build folder $2) with the rest of the arguments; a failure
# prints its reasons.
ctest_once() {
  local preset=$1 dir=$2
  shift 2
  if ! ctest --preset "$preset" -j "$JOBS" "$@"; then
    bash scripts/ctest-failures.sh "$dir"
    return 1
  fi
}
# Tries per test in a stage ($3), one by default: a test that fails has found a fault.
run_tests() {
  local tries=${3:-1}
  if [ -z "$second_try_names" ]; then
    ctest_once "$1" "$2" --repeat "until-pass:$tries"
    return
  fi
  local failed=0
  # A listed name that the preset does not hold selects nothing, which is no failure.
  ctest_once "$1" "$2" -R "^($second_try_names)\$" --repeat until-pass:2 --no-tests=ignore || failed=1
  ctest_once "$1" "$2" -E "^($second_try_names)\$" --repeat "until-pass:$tries" || failed=1
  return "$failed"
}

run_tests default build/default 1
stage tests
prune build/default

# Threaded libraries (cmake/VnThreadSafety.cmake): compiled once with clang's
# -Wthread-safety as an error, then only their tests built and run under ThreadSanitizer.
cmake --preset tsa
cmake --build --preset tsa -j "$JOBS"
prune build/tsa
cmake --preset tsan
cmake --build --preset tsan-threaded -j "$JOBS"
# A hand-over inside a library not built with the tool (Qt's futex locks, libpulse, libobs,
# Mesa) is suppressed per test, the file naming it.
run_tests tsan-threaded build/tsan 1
stage sanitizers
prune build/tsan

# The whole program run twice in one process under AddressSanitizer and LeakSanitizer:
# a leak or a use of memory the first run freed fails it.
cmake --preset asan
cmake --build --preset asan -j "$JOBS" --target test_program_twice
ctest_once asan build/asan -R '^ProgramTwice\.'
stage "program under AddressSanitizer"
prune build/asan

# Fuzz targets: built with clang + libFuzzer, each run for a few seconds, JOBS at a time.
fuzz_one() {
  local bin=$1 name corpus work report
  local seeds=()
  name=$(basename "$bin")
  corpus="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && seeds=("$corpus")
  if ! "$bin" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    # One write, so that the other targets' lines do not split it.
    report=$(tail -n 40 "$work.log"; echo "fuzz target $name failed")
    printf '%s\n' "$report" >&2
    rm -rf "$work" "$work.log"
    return 1
  fi
  echo "== fuzz $name (${FUZZ_SECONDS}s): $(tail -n 1 "$work.log")"
  rm -rf "$work" "$work.log"
}
if [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$JOBS"
  shopt -s nullglob
  running=0
  fuzz_failed=0
  for bin in build/fuzz/fuzz/bin/*; do
    [ -x "$bin" ] || continue
    fuzz_one "$bin" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || fuzz_failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || fuzz_failed=1
    running=$((running - 1))
  done
  [ "$fuzz_failed" -eq 0 ] || exit 1
  stage fuzzing
fi
echo "all tests passed"
