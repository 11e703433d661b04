#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program. Without a display it runs
# under a virtual X server.
#
# VN_RUN_SCREENSHOT=<file.png>: runs it under a virtual X server of its own, writes a
# screenshot of that screen once the canvas preview has shown frames (at the latest after
# VN_RUN_SCREENSHOT_WAIT seconds, default 30), then ends the program. With
# VANTREL_TEST_PATTERN=<image> the canvas shows that image.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset default
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target vantrel_studio

BIN="build/default/bin/vantrel-studio"
if [ -n "${VN_RUN_SCREENSHOT:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -u
    bin=$1 shot=$2 wait=$3
    shift 3
    out=$(mktemp)
    "$bin" "$@" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq $((wait * 10))); do
      if [ "$(grep -c "\[CanvasPreviewMac\] updatePaintNode #" "$out")" -ge 20 ] || ! kill -0 "$pid" 2>/dev/null; then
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
