#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program. Without a display it runs
# under a virtual X server.
#
# VN_RUN_SCREENSHOT=<file.png>: runs it under a virtual X server of its own, writes a
# screenshot of that screen once the canvas preview has shown frames (with VN_SIMULATE, of
# the scenario's camera; at the latest after VN_RUN_SCREENSHOT_WAIT seconds, default 30),
# then ends the program. With VANTREL_TEST_PATTERN=<image> the canvas shows that image.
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
