#!/usr/bin/env bash
# Lip sync of recordings beside a CPU load: the lip-sync program test run RUNS times in a
# row on its own cores while stress-ng keeps other cores busy.
#
# The load (stress-ng, LOAD_WORKERS CPU workers of method LOAD_METHOD at LOAD_PERCENT %) is
# pinned to LOAD_CPUS, the test and everything it starts (the program, its X server,
# vn-devsim, ffmpeg) to TEST_CPUS; the two sets must not overlap. Each run prints the test's
# own lines (every file's beep-after-flash offsets, the joins) and, from the program's log
# copied while it runs, the canvas's figures of the recording: libobs's ticks, those it
# lagged (no picture composed) and the pictures composed a second, and the inject pacer's
# totals. The verdict is PASS when every run passed (every event within the test's 40 ms,
# no hole at a join) and the canvas composed MIN_FPS pictures a second or more in every
# program run of every test run.
#
#   bash bench/av/lip_sync_under_load.sh
#   RUNS=3 FILTER='*usb*' LOAD_CPUS=0-7 TEST_CPUS=8-14 bash bench/av/lip_sync_under_load.sh
#   KEEP_WORK=1 bash bench/av/lip_sync_under_load.sh     (keeps every run's output and logs)
set -euo pipefail
cd "$(dirname "$0")/../.."

RUNS=${RUNS:-5}
FILTER=${FILTER:-*}
LOAD_CPUS=${LOAD_CPUS:-0-9}
TEST_CPUS=${TEST_CPUS:-10-14}
LOAD_METHOD=${LOAD_METHOD:-matrixprod}
LOAD_PERCENT=${LOAD_PERCENT:-100}
MIN_FPS=${MIN_FPS:-25}
BUILD=${BUILD:-build/default}
case $BUILD in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
TEST_BIN="$BUILD/tests/app/view_model/output/test_lip_sync_program"

for tool in stress-ng taskset xvfb-run ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done

# The CPUs of a taskset list (e.g. 0-3,8), one a line.
cpus() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
if [ -n "$(comm -12 <(cpus "$LOAD_CPUS" | sort) <(cpus "$TEST_CPUS" | sort))" ]; then
  echo "LOAD_CPUS ($LOAD_CPUS) and TEST_CPUS ($TEST_CPUS) overlap" >&2
  exit 2
fi
LOAD_WORKERS=${LOAD_WORKERS:-$(cpus "$LOAD_CPUS" | wc -l)}

[ -x "$TEST_BIN" ] || cmake --build "$BUILD" --target test_lip_sync_program -j "${JOBS:-6}"

work=$(mktemp -d)
load_pid=""
copier_pid=""
cleanup() {
  [ -n "$copier_pid" ] && kill "$copier_pid" 2>/dev/null || true
  if [ -n "$load_pid" ]; then
    kill -TERM "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
  fi
  if [ -n "${KEEP_WORK:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

taskset -c "$LOAD_CPUS" stress-ng --cpu "$LOAD_WORKERS" --cpu-method "$LOAD_METHOD" --cpu-load "$LOAD_PERCENT" \
  --timeout 0 >"$work/stress-ng.log" 2>&1 &
load_pid=$!
sleep 2
kill -0 "$load_pid" 2>/dev/null || { cat "$work/stress-ng.log" >&2; echo "stress-ng did not start" >&2; exit 2; }
echo "load: stress-ng --cpu $LOAD_WORKERS --cpu-method $LOAD_METHOD --cpu-load $LOAD_PERCENT on CPUs $LOAD_CPUS"
echo "test: test_lip_sync_program --gtest_filter='$FILTER' on CPUs $TEST_CPUS, $RUNS runs in a row"

# The canvas's figures from a program log: libobs's ticks while the canvas was taken (the
# recording), those it lagged, and the pictures composed a second; the pacer's totals of
# camera frames it found no frame for (underruns) and dropped (overruns).
canvas_figures() {
  local line pacer
  line=$(grep -ho 'CanvasCapture canvas ticks: [0-9]*, lagged: [0-9]*, composed per second: [0-9.]*' "$1" | tail -1)
  pacer=$(grep -ho '\[PACER\] cam=[0-9]* .*totals=[0-9]*/[0-9]*' "$1" | tail -1 | sed 's/.*totals=/underruns\/overruns /')
  echo "canvas: ${line:-no canvas report}; pacer: ${pacer:-no report}"
}

pass=0
fps_ok=1
for run in $(seq 1 "$RUNS"); do
  dir="$work/run$run"
  mkdir -p "$dir/tmp" "$dir/logs"
  chmod 700 "$dir/tmp"
  # The program's log lives in the test's private home, which goes with the test: copied
  # while it grows.
  (set +e
   while :; do
     for f in "$dir"/tmp/*/.local/state/VANTREL\ STUDIO/Logs/VNSTUDIO_*.log; do
       # The test's home may go between the test and the copy.
       [ -f "$f" ] && cp -f "$f" "$dir/logs/$(basename "$(dirname "$(dirname "$(dirname "$(dirname "$(dirname "$f")")")")")")-$(basename "$f")" 2>/dev/null
     done
     sleep 0.5
   done) &
  copier_pid=$!
  set +e
  TMPDIR="$dir/tmp" DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus \
    taskset -c "$TEST_CPUS" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    "$TEST_BIN" --gtest_filter="$FILTER" >"$dir/test.log" 2>&1
  rc=$?
  set -e
  kill "$copier_pid" 2>/dev/null || true
  wait "$copier_pid" 2>/dev/null || true
  copier_pid=""
  echo "---- run $run: $([ $rc -eq 0 ] && echo passed || echo "FAILED (exit $rc)")"
  grep -E 'source offset|beep after flash|join' "$dir/test.log" || true
  grep -E 'Failure|Expected|Which is|hole at a join|without its beep' "$dir/test.log" | head -20 || true
  for log in "$dir"/logs/*.log; do
    [ -f "$log" ] || continue
    line=$(canvas_figures "$log")
    echo "$line"
    fps=$(sed -n 's/.*composed per second: \([0-9.]*\).*/\1/p' <<<"$line")
    if [ -z "$fps" ] || awk -v f="$fps" -v m="$MIN_FPS" 'BEGIN { exit !(f < m) }'; then fps_ok=0; fi
  done
  [ $rc -eq 0 ] && pass=$((pass + 1))
done

echo "==== $pass of $RUNS runs passed"
if [ "$pass" -eq "$RUNS" ] && [ "$fps_ok" -eq 1 ]; then
  echo "VERDICT: PASS"
else
  [ "$fps_ok" -eq 1 ] ||
    echo "the canvas composed fewer than $MIN_FPS pictures a second in a program run: the load is too high to judge"
  echo "VERDICT: FAIL"
  exit 1
fi
