#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program. Without a display it runs
# under a virtual X server.
#
# VN_RUN_SCREENSHOT=<file.png>: runs it under a virtual X server of its own, writes a
# screenshot of that screen once the canvas preview has shown frames (with VN_SIMULATE, of
# the scenario's camera; at the latest after VN_RUN_SCREENSHOT_WAIT seconds, default 30),
# then ends the program. With VANTREL_TEST_PATTERN=<image> the canvas shows that image.
#
# The dependency step and the configure step run only when what they depend on changed
# (scripts/install-deps.sh; the CMake files): stamps in build/default/.run-stamps/ hold the
# hash each last ran for. VN_RUN_FORCE=1 runs both. The lines "[run.sh] ..." on standard
# error give the seconds since the start.
set -euo pipefail
cd "$(dirname "$0")/.."

start_ns=$(date +%s%N)
say() { printf '[run.sh] %s (%s s)\n' "$1" "$(awk -v a="$start_ns" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')" >&2; }

BUILD=build/default
STAMPS=$BUILD/.run-stamps
# True when the stamp `name` holds `hash` (the step ran for these inputs and succeeded).
fresh() { [ -z "${VN_RUN_FORCE:-}" ] && [ -f "$STAMPS/$1" ] && [ "$(cat "$STAMPS/$1")" = "$2" ]; }
stamp() { mkdir -p "$STAMPS" && printf '%s\n' "$2" >"$STAMPS/$1"; }

deps_hash=$(sha256sum scripts/install-deps.sh | cut -d' ' -f1)
if fresh deps "$deps_hash"; then
  say "dependencies: unchanged since the last install, skipped"
else
  bash scripts/install-deps.sh
  stamp deps "$deps_hash"
  say "dependencies installed"
fi

# Every CMake input of the tree (the build folder aside); ninja also configures again by
# itself when one of them changes.
cmake_hash=$(find . -path ./build -prune -o \( -name CMakeLists.txt -o -name '*.cmake' -o -name CMakePresets.json \) \
  -type f -print | LC_ALL=C sort | xargs sha256sum | sha256sum | cut -d' ' -f1)
if [ -f "$BUILD/build.ninja" ] && fresh configure "$cmake_hash"; then
  say "configure: CMake files unchanged, skipped"
else
  cmake --preset default
  stamp configure "$cmake_hash"
  say "configured"
fi

# The program and the two programs the README names beside it.
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target vantrel_studio vn_devsim vantrel_vcam
say "built"

BIN="$BUILD/bin/vantrel-studio"
say "starting the program"
if [ -n "${VN_RUN_SCREENSHOT:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -u
    bin=$1 shot=$2 wait=$3
    shift 3
    out=$(mktemp)
    "$bin" "$@" >"$out" 2>&1 &
    pid=$!
    # With simulated devices, shown means two seconds of frames after the camera is in the canvas.
    shown() {
      local from=1
      if [ -n "${VN_SIMULATE:-}" ]; then
        from=$(grep -n "selected camera .* into the canvas" "$out" | head -n 1 | cut -d: -f1)
        [ -n "$from" ] || return 1
      fi
      [ "$(tail -n +"$from" "$out" | grep -c "\[CanvasPreviewMac\] updatePaintNode #")" -ge \
        "$([ -n "${VN_SIMULATE:-}" ] && echo 60 || echo 20)" ]
    }
    for _ in $(seq $((wait * 10))); do
      if shown || ! kill -0 "$pid" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    import -window root "$shot"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    rc=$?
    grep -E "initQtSide COMPLETE|initQtSide: .*(lacks|not the same|FAILED|no EGL)" "$out" || true
    rm -f "$out"
    echo "screenshot: $shot (program exit code $rc)"
    exit "$rc"' run-screenshot "$BIN" "$VN_RUN_SCREENSHOT" "${VN_RUN_SCREENSHOT_WAIT:-30}" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BIN" "$@"
fi
exec "$BIN" "$@"
