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
FUZZ_SECONDS=${FUZZ_SECONDS:-5}

stage "install and format check"

cmake --preset default
cmake --build --preset default -j "$JOBS"
stage build
ctest --preset default -j "$JOBS" --repeat until-pass:2
stage tests

# Threaded libraries (cmake/VnThreadSafety.cmake): compiled once with clang's
# -Wthread-safety as an error, then only their tests built and run under ThreadSanitizer.
cmake --preset tsa
cmake --build --preset tsa -j "$JOBS"
cmake --preset tsan
cmake --build --preset tsan-threaded -j "$JOBS"
# A test whose first run fails is run once more: handovers through Qt's own locks (not
# built with the tool) are now and then reported as races. A report on both runs fails
# the stage.
ctest --preset tsan-threaded -j "$JOBS" --repeat until-pass:2
stage sanitizers

# Fuzz targets: built with clang + libFuzzer, each run for a few seconds.
if [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$JOBS"
  shopt -s nullglob
  for bin in build/fuzz/fuzz/bin/*; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    corpus="fuzz/corpus/$name"
    work=$(mktemp -d)
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")
    echo "== fuzz $name (${FUZZ_SECONDS}s)"
    if ! "$bin" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        "$work" "${seeds[@]}" >"$work.log" 2>&1; then
      tail -n 40 "$work.log" >&2
      echo "fuzz target $name failed" >&2
      exit 1
    fi
    tail -n 1 "$work.log"
    rm -rf "$work" "$work.log"
  done
  stage fuzzing
fi
echo "all tests passed"
